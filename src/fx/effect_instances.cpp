#include "fx/effect_instances.h"

#include "fx/effect.h"
#include "fx/effect_registry.h"
#include "fx/filter_effect.h"
#include "fx/font_effect.h"
#include "fx/image_sequence_effect.h"
#include "fx/music_track_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_effect.h"
#include "fx/voxel_effect.h"

// Every effect class defines its static instances here, at its place in this order, because
// objects of one unit are constructed in the order they are defined and the registry lists
// them newest first:
//   "VOXEL"
//   "TRACK01" to "TRACK04", then "MP301" to "MP304"
//   "ESCENA_00" to "ESCENA_31"
//   "IMAGE_00" to "IMAGE_31"
//   "FILTER"
//   "TEXT_00" to "TEXT_06"
//   "FONT_00" to "FONT_03" (the glyph tables the texts draw with)
// A class adds its header above and its instances below, e.g.
//   VoxelEffect g_voxel("VOXEL");

VoxelEffect g_voxel("VOXEL");

MusicTrackEffect g_track01("TRACK01");
MusicTrackEffect g_track02("TRACK02");
MusicTrackEffect g_track03("TRACK03");
MusicTrackEffect g_track04("TRACK04");
MusicTrackEffect g_mp301("MP301");
MusicTrackEffect g_mp302("MP302");
MusicTrackEffect g_mp303("MP303");
MusicTrackEffect g_mp304("MP304");

SceneEffect g_escena00("ESCENA_00");
SceneEffect g_escena01("ESCENA_01");
SceneEffect g_escena02("ESCENA_02");
SceneEffect g_escena03("ESCENA_03");
SceneEffect g_escena04("ESCENA_04");
SceneEffect g_escena05("ESCENA_05");
SceneEffect g_escena06("ESCENA_06");
SceneEffect g_escena07("ESCENA_07");
SceneEffect g_escena08("ESCENA_08");
SceneEffect g_escena09("ESCENA_09");
SceneEffect g_escena10("ESCENA_10");
SceneEffect g_escena11("ESCENA_11");
SceneEffect g_escena12("ESCENA_12");
SceneEffect g_escena13("ESCENA_13");
SceneEffect g_escena14("ESCENA_14");
SceneEffect g_escena15("ESCENA_15");
SceneEffect g_escena16("ESCENA_16");
SceneEffect g_escena17("ESCENA_17");
SceneEffect g_escena18("ESCENA_18");
SceneEffect g_escena19("ESCENA_19");
SceneEffect g_escena20("ESCENA_20");
SceneEffect g_escena21("ESCENA_21");
SceneEffect g_escena22("ESCENA_22");
SceneEffect g_escena23("ESCENA_23");
SceneEffect g_escena24("ESCENA_24");
SceneEffect g_escena25("ESCENA_25");
SceneEffect g_escena26("ESCENA_26");
SceneEffect g_escena27("ESCENA_27");
SceneEffect g_escena28("ESCENA_28");
SceneEffect g_escena29("ESCENA_29");
SceneEffect g_escena30("ESCENA_30");
SceneEffect g_escena31("ESCENA_31");

ImageEffect g_image00("IMAGE_00");
ImageEffect g_image01("IMAGE_01");
ImageEffect g_image02("IMAGE_02");
ImageEffect g_image03("IMAGE_03");
ImageEffect g_image04("IMAGE_04");
ImageEffect g_image05("IMAGE_05");
ImageEffect g_image06("IMAGE_06");
ImageEffect g_image07("IMAGE_07");
ImageEffect g_image08("IMAGE_08");
ImageEffect g_image09("IMAGE_09");
ImageEffect g_image10("IMAGE_10");
ImageEffect g_image11("IMAGE_11");
ImageEffect g_image12("IMAGE_12");
ImageEffect g_image13("IMAGE_13");
ImageEffect g_image14("IMAGE_14");
ImageEffect g_image15("IMAGE_15");
ImageEffect g_image16("IMAGE_16");
ImageEffect g_image17("IMAGE_17");
ImageEffect g_image18("IMAGE_18");
ImageEffect g_image19("IMAGE_19");
ImageEffect g_image20("IMAGE_20");
ImageEffect g_image21("IMAGE_21");
ImageEffect g_image22("IMAGE_22");
ImageEffect g_image23("IMAGE_23");
ImageEffect g_image24("IMAGE_24");
ImageEffect g_image25("IMAGE_25");
ImageEffect g_image26("IMAGE_26");
ImageEffect g_image27("IMAGE_27");
ImageEffect g_image28("IMAGE_28");
ImageEffect g_image29("IMAGE_29");
ImageEffect g_image30("IMAGE_30");
ImageEffect g_image31("IMAGE_31");

FilterEffect g_filter("FILTER");

TextEffect g_text00("TEXT_00");
TextEffect g_text01("TEXT_01");
TextEffect g_text02("TEXT_02");
TextEffect g_text03("TEXT_03");
TextEffect g_text04("TEXT_04");
TextEffect g_text05("TEXT_05");
TextEffect g_text06("TEXT_06");

FontEffect g_font00("FONT_00");
FontEffect g_font01("FONT_01");
FontEffect g_font02("FONT_02");
FontEffect g_font03("FONT_03");

int32_t LinkEffectInstances() {
    int32_t count = 0;
    for (const Effect* e = EffectRegistry::Program().First(); e; e = e->next) ++count;
    return count;
}

#include "fx/effect_instances.h"

#include "fx/effect.h"
#include "fx/effect_registry.h"
#include "fx/music_track_effect.h"

// Every effect class defines its static instances here, at its place in this order, because
// objects of one unit are constructed in the order they are defined and the registry lists
// them newest first:
//   "VOXEL"
//   "TRACK01" to "TRACK04", then "MP301" to "MP304"
//   "ESCENA_00" to "ESCENA_31"
//   "IMAGE_00" to "IMAGE_31"
//   "FILTER"
//   "TEXT_00" to "TEXT_06"
// A class adds its header above and its instances below, e.g.
//   VoxelEffect g_voxel("VOXEL");

MusicTrackEffect g_track01("TRACK01");
MusicTrackEffect g_track02("TRACK02");
MusicTrackEffect g_track03("TRACK03");
MusicTrackEffect g_track04("TRACK04");
MusicTrackEffect g_mp301("MP301");
MusicTrackEffect g_mp302("MP302");
MusicTrackEffect g_mp303("MP303");
MusicTrackEffect g_mp304("MP304");

int32_t LinkEffectInstances() {
    int32_t count = 0;
    for (const Effect* e = EffectRegistry::Program().First(); e; e = e->next) ++count;
    return count;
}

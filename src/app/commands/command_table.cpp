/*
 * Holds the list of subcommands and the code that turns a typed word into one of them, either
 * exactly or by closeness of spelling. Both lookups walk the list until they meet the null name,
 * so that entry has to stay last and new commands go before it. Two small helpers serve the
 * commands themselves: one reports a failure in a common form, the other spots a request for help.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/demo_commands.h"
#include "app/commands/help_command.h"
#include "app/commands/image_command.h"
#include "app/commands/pack_command.h"
#include "app/commands/scene_command.h"

// One line per command; keep the list in the order `tessaly --help` shows it.
const Command kCommands[] = {
    {"frame", "write one frame of a demo at a given time as PNG", kFrameUsage, RunFrameCommand},
    {"render", "render a demo offline to a video or numbered PNGs with its music", kRenderUsage, RunRenderCommand},
    {"bench", "run a demo as render does, writing nothing, and show where the time goes", kBenchUsage, RunBenchCommand},
    {"compare", "draw the same frames through the reference device and the GL device and compare them", kCompareUsage, RunCompareCommand},
    {"check", "lint a demo: start it, walk its time line and report each problem with file and line", kCheckUsage, RunCheckCommand},
    {"pack", "list, read and build zip packages (data.dat)", kPackUsage, RunPackCommand},
    {"image", "decode a picture as the engine does and write it as PNG", kImageUsage, RunImageCommand},
    {"scene", "compile a scene text into its .3PX cache, describe a scene, import a model", kSceneUsage, RunSceneCommand},
    {"help", "the reference for authors: script, effects, shaders, scenes, texts, one effect", kHelpUsage, RunHelpCommand},
    {nullptr, nullptr, nullptr, nullptr},
};

const Command* FindCommand(const char* name) {
    for (const Command* c = kCommands; c->name; ++c) {
        if (strcmp(c->name, name) == 0) return c;
    }
    return nullptr;
}

namespace {

// Counts the fewest insertions, deletions and replacements that turn one word into the other,
// keeping a single row of the usual table. "chek" against "check" gives 1, for the missing c.
size_t EditDistance(const char* a, const char* b) {
    const size_t n = strlen(b);
    std::vector<size_t> row(n + 1);
    for (size_t j = 0; j <= n; ++j) row[j] = j;
    for (const char* p = a; *p; ++p) {
        size_t diagonal = row[0];
        row[0] += 1;
        for (size_t j = 1; j <= n; ++j) {
            const size_t above = row[j];
            // The old value above must be saved before this overwrites it, since it is the
            // diagonal for the next column.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (*p == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[n];
}

// Two letters off is a typo ("rendr", "chek"); further is more likely a folder name.
constexpr size_t kMaxTypoDistance = 2;

}  // namespace

const Command* NearestCommand(const char* word) {
    const Command* nearest = nullptr;
    // Starting one past the limit makes the strict comparison below accept distances 0 to 2 only;
    // on a tie the earlier entry wins.
    size_t best = kMaxTypoDistance + 1;
    for (const Command* c = kCommands; c->name; ++c) {
        const size_t distance = EditDistance(word, c->name);
        if (distance < best) {
            best = distance;
            nearest = c;
        }
    }
    return nearest;
}

int CommandFailed(const char* commandName, const char* format, ...) {
    fprintf(stderr, "tessaly %s: ", commandName);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    return 1;
}

bool WantsHelp(int argc, char** argv) {
    // Starts at 1 because argv[0] is the command's own name.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

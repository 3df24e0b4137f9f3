/*
 * Runs the pack command: it picks an action from the argument vector and lists a zip package,
 * extracts one member or builds a new archive. Listing and extraction open the archive through
 * Package, so names and lookups match what the engine sees, while creation is handed to
 * CreatePackage. The actions return 0 on success, and failures are reported through CommandFailed.
 * Extraction swaps the global message sink for a moment, so that an unreadable member can be told
 * apart from a missing one.
 */
#include "app/commands/pack_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "files/package.h"
#include "files/package_writer.h"
#include "files/path.h"
#include "files/stream.h"
#include "platform/base/error_box.h"

const char kPackUsage[] =
    "usage: tessaly pack list ZIP\n"
    "       tessaly pack cat ZIP MEMBER\n"
    "       tessaly pack create DIR ZIP\n"
    "\n"
    "  list    prints the member names of ZIP as the engine indexes them (lower case,\n"
    "          in name order), one per line\n"
    "  cat     writes the bytes of one member to stdout; MEMBER is looked up as the\n"
    "          engine looks up a path (lower case, '\\' and doubled separators unified)\n"
    "  create  writes ZIP with every file under DIR (deflated) and an entry \"name/\" for\n"
    "          every directory, named relative to DIR, e.g. to build \"data.dat\"\n";

namespace {

constexpr const char* kName = "pack";
constexpr size_t kCatChunk = 64 * 1024;

// A message sink is a plain function without a context argument, so the text it catches travels
// through this variable. Cat clears it before the lookup; if it is still empty afterwards, no
// message came.
std::string g_refusal;

int KeepRefusal(const char* /*caption*/, const char* text) {
    g_refusal = text;
    return 1;
}

int OpenPackage(Package* package, const char* zipPath) {
    if (package->Open(zipPath) != 0) {
        CommandFailed(kName, "cannot read %s as a zip package", zipPath);
        return -1;
    }
    return 0;
}

int List(const char* zipPath) {
    Package package;
    if (OpenPackage(&package, zipPath) != 0) return 1;
    for (int32_t i = 0; i < package.MemberCount(); ++i) printf("%s\n", package.MemberName(i));
    return fflush(stdout) == 0 ? 0 : CommandFailed(kName, "cannot write the listing");
}

int Cat(const char* zipPath, const char* member) {
    Package package;
    if (OpenPackage(&package, zipPath) != 0) return 1;
    char normalised[kMaxPath];
    if (NormalizePath(normalised, member) != 0) return CommandFailed(kName, "member path too long: %s", member);
    // Members are addressed as the engine does: the package's own directory, then the name.
    const std::string path = std::string(package.Prefix()) + normalised;
    // Room is kept for the terminating zero: a path of exactly kMaxPath characters is already
    // refused.
    if (path.size() >= kMaxPath) return CommandFailed(kName, "member path too long: %s", member);
    // A member that is there but cannot be read says why (the package reports it as a message).
    g_refusal.clear();
    const MessageSink sink = GetMessageSink();
    SetMessageSink(KeepRefusal);
    Stream* stream = package.OpenMember(path.c_str(), "rb");
    // The previous sink goes back before any of the returns below, so later messages reach their
    // usual place again.
    SetMessageSink(sink);
    if (!stream && !g_refusal.empty()) return CommandFailed(kName, "%s", g_refusal.c_str());
    if (!stream) return CommandFailed(kName, "no member %s in %s", member, zipPath);

    // The size comes from a seek to the end, which also proves the member decompresses.
    bool ok = stream->Seek(0, kSeekEnd) == 0;
    const int32_t size = ok ? stream->Tell() : -1;
    ok = ok && size >= 0 && stream->Seek(0, kSeekStart) == 0;
    std::vector<char> chunk(kCatChunk);
    int64_t total = 0;
    // Ends at the first read that gives nothing or fails; the byte count checked afterwards tells
    // the two apart. With full reads, a member of 150000 bytes arrives as 65536, 65536 and 18928.
    while (ok) {
        const int n = stream->Read(chunk.data(), 1, chunk.size());
        if (n <= 0) break;
        total += n;
        ok = fwrite(chunk.data(), 1, static_cast<size_t>(n), stdout) == static_cast<size_t>(n);
    }
    stream->Close();
    delete stream;
    // A read that stopped early shows as total below size. When the seek itself failed, ok is
    // already false and size is -1.
    if (!ok || total != size) return CommandFailed(kName, "error reading member %s of %s", member, zipPath);
    return fflush(stdout) == 0 ? 0 : CommandFailed(kName, "cannot write member %s", member);
}

int Create(const char* directory, const char* zipPath) {
    std::string error;
    if (CreatePackage(directory, zipPath, &error) != 0) return CommandFailed(kName, "%s", error.c_str());
    return 0;
}

}  // namespace

int RunPackCommand(int argc, char** argv) {
    if (argc < 2) return CommandFailed(kName, "missing action (list, cat or create); see 'tessaly pack --help'");
    const char* action = argv[1];
    // The count includes argv[0], so list with its one operand needs 3, and cat and create with
    // two need 4.
    if (strcmp(action, "list") == 0 && argc == 3) return List(argv[2]);
    if (strcmp(action, "cat") == 0 && argc == 4) return Cat(argv[2], argv[3]);
    if (strcmp(action, "create") == 0 && argc == 4) return Create(argv[2], argv[3]);
    // A known action gets here when its argument count matched none of the lines above, so the
    // message can name the real mistake.
    if (strcmp(action, "list") == 0 || strcmp(action, "cat") == 0 || strcmp(action, "create") == 0) {
        return CommandFailed(kName, "wrong number of arguments for %s; see 'tessaly pack --help'", action);
    }
    return CommandFailed(kName, "unknown action %s; see 'tessaly pack --help'", action);
}

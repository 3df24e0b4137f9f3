// Command lines of any bytes: the input is cut into arguments at zero bytes and parsed as the
// player, frame and render commands parse theirs. Refusals go to stderr (-close_fd_mask=2 quiets
// them; libFuzzer keeps its own reports).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/play_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1, "fuzz");
    words.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const uint32_t accepted = size > 0 ? data[0] : 0;
    PlayOptions options;
    ParsePlayOptions(static_cast<int>(words.size()), argv.data(), 1, accepted, "fuzz", &options);
    return 0;
}

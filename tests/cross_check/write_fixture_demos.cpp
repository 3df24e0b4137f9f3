// Writes the drawing tests' small demos into a folder, for the browser test: one sub-folder per
// demo (its data/ folder) and cases.txt, a line "name|times" per demo (times comma-separated).
//   write_fixture_demos OUT_DIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "cross_check/fixture_demos.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: write_fixture_demos OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code error;
    fs::create_directories(out, error);
    std::ofstream cases(out / "cases.txt", std::ios::binary | std::ios::trunc);
    if (error || !cases) {
        fprintf(stderr, "write_fixture_demos: cannot write into %s\n", out.c_str());
        return 1;
    }
    for (const FixtureCase& c : FixtureDemos()) {
        // The demo is made where the tests make it, then copied out before its folder goes away.
        TestDemo demo(c.script);
        c.files(demo);
        const fs::path target = out / c.name;
        fs::remove_all(target, error);
        fs::copy(demo.Path(), target, fs::copy_options::recursive, error);
        if (error) {
            fprintf(stderr, "write_fixture_demos: cannot copy %s to %s: %s\n", c.name, target.c_str(),
                    error.message().c_str());
            return 1;
        }
        cases << c.name << '|' << c.times << '\n';
    }
    cases.close();
    if (!cases) {
        fprintf(stderr, "write_fixture_demos: cannot write %s\n", (out / "cases.txt").c_str());
        return 1;
    }
    return 0;
}

// The manual page names every command, subcommand and option the program's help texts name, so
// a new option cannot ship undocumented.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/demo_fixture.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page as a reader sees its words: font changes dropped, "\-" a plain hyphen.
std::string PlainManPage() {
    const std::string source = ReadFile(std::string(TESSALY_SOURCE) + "/docs/tessaly.1");
    std::string plain;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) {
            if (source[i + 1] == '-') {
                plain += '-';
                ++i;
                continue;
            }
            if (source[i + 1] == 'f' && i + 2 < source.size()) {
                i += 2;
                continue;
            }
        }
        plain += source[i];
    }
    return plain;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsOptionChar(char c) { return IsLower(c) || (c >= '0' && c <= '9') || c == '-'; }

// Every "--word" of a help text.
std::set<std::string> Options(const std::string& help) {
    std::set<std::string> options;
    for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 1)) {
        if (at > 0 && IsOptionChar(help[at - 1])) continue;
        size_t end = at + 2;
        while (end < help.size() && IsOptionChar(help[end])) ++end;
        if (end > at + 2 && help[at + 2] != '-') options.insert(help.substr(at, end - at));
        at = end - 1;
    }
    return options;
}

// The lower-case word at the start of text, or "".
std::string LeadingWord(const std::string& text) {
    size_t end = 0;
    while (end < text.size() && IsLower(text[end])) ++end;
    return text.substr(0, end);
}

// The command names listed under "commands:" in 'tessaly --help', one "  name summary" a line.
std::set<std::string> Commands(const std::string& help) {
    std::set<std::string> commands;
    const size_t start = help.find("\ncommands:\n");
    if (start == std::string::npos) return commands;
    std::istringstream lines(help.substr(start + 11));
    std::string line;
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        const std::string name = LeadingWord(line.substr(2));
        if (!name.empty()) commands.insert(name);
    }
    return commands;
}

// Subcommands: the lower-case word after "tessaly COMMAND " on the usage lines.
std::set<std::string> Subcommands(const std::string& command, const std::string& help) {
    std::set<std::string> words;
    const std::string lead = "tessaly " + command + " ";
    for (size_t at = help.find(lead); at != std::string::npos; at = help.find(lead, at + 1)) {
        const std::string word = LeadingWord(help.substr(at + lead.size()));
        if (!word.empty()) words.insert(word);
    }
    return words;
}

// A whole word of the page: "--to" is not found inside "--total".
bool Mentions(const std::string& page, const std::string& word) {
    for (size_t at = page.find(word); at != std::string::npos; at = page.find(word, at + 1)) {
        const auto isWordChar = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
        const bool startsWord = at == 0 || !isWordChar(page[at - 1]);
        const size_t after = at + word.size();
        const bool endsWord = after == page.size() || !isWordChar(page[after]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

RunResult Help(const std::string& arguments) {
    return RunCommand("'" + TessalyBinary() + "' " + arguments + " --help");
}

}  // namespace

TEST(ManPage, NamesEveryCommandAndOptionOfTheHelpTexts) {
    const std::string page = PlainManPage();
    ASSERT_FALSE(page.empty()) << "docs/tessaly.1 is missing";
    const RunResult program = Help("");
    ASSERT_EQ(program.status, 0) << program.output;
    const std::set<std::string> commands = Commands(program.output);
    // The extraction itself must work, or the test would pass on nothing.
    ASSERT_TRUE(commands.count("frame") && commands.count("scene")) << program.output;
    for (const std::string& option : Options(program.output)) {
        EXPECT_TRUE(Mentions(page, option)) << "tessaly --help names " << option << ", the manual page does not";
    }
    for (const std::string& command : commands) {
        EXPECT_NE(page.find("\n.SS " + command + "\n"), std::string::npos)
            << "the manual page has no section for the command " << command;
        const RunResult help = Help(command);
        ASSERT_EQ(help.status, 0) << command << ": " << help.output;
        for (const std::string& option : Options(help.output)) {
            EXPECT_TRUE(Mentions(page, option))
                << "tessaly " << command << " --help names " << option << ", the manual page does not";
        }
        for (const std::string& sub : Subcommands(command, help.output)) {
            EXPECT_TRUE(Mentions(page, "tessaly " + command + " " + sub))
                << "the manual page does not show 'tessaly " << command << " " << sub << "'";
        }
    }
}

TEST(ManPage, WordMatchingFindsWholeOptionsOnly) {
    const std::string page = "use --total and --to-do, or tessaly scene\n";
    EXPECT_FALSE(Mentions(page, "--to"));
    EXPECT_TRUE(Mentions(page, "--total"));
    EXPECT_TRUE(Mentions(page, "tessaly scene"));
    EXPECT_FALSE(Mentions(page, "tessaly scen"));
}

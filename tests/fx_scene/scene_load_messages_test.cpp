// What a scene effect's failed load says: a name too long for a path, and a scene text that
// does not parse with the markup reader's reason, where the system has no text of its own.

#include <gtest/gtest.h>

#include <string>

#include "scene_fixture.h"

namespace {

using namespace scenetest;

class SceneLoadMessagesTest : public SceneFixture {};

TEST_F(SceneLoadMessagesTest, AFailedLoadSaysWhatIsWrong) {
    const std::string longName = std::string(246, 'L') + ".TXT";  // 250 characters
    const struct {
        const char* name;
        std::string word;
        std::string file;  // written under data/scenes/ when not empty
        std::string text;
        std::string message;
    } cases[] = {
        {"a 250-character name", longName, "", "",
         "ERROR: Error loading data/scenes/" + longName + " (the name is too long: a path holds at most 255 characters)"},
        {"an unclosed scene text", "OPEN.TXT", "open.txt", "<SCENE>\n<MESH>\n</MESH>\n",
         "ERROR: Error loading data/scenes/OPEN.TXT (<SCENE> of line 1 is not closed at the end of the text)"},
        {"a closing tag that closes nothing", "STRAY.TXT", "stray.txt", "<SCENE></SCENE>\n\n</SCENE>",
         "ERROR: Error loading data/scenes/STRAY.TXT (closing tag </SCENE> on line 3 with no tag open)"},
        {"a text that is not there", "GONE.TXT", "", "", "ERROR: Error loading data/scenes/GONE.TXT (doesn't exist?)"},
    };
    for (const auto& c : cases) {
        if (!c.file.empty()) WriteScene(c.text, "data/scenes/" + c.file);
        coretest::Messages().clear();
        EXPECT_EQ(effect_.Load(c.word.c_str()), -1) << c.name;
        ASSERT_EQ(coretest::Messages().size(), 1u) << c.name;
        EXPECT_EQ(coretest::Messages()[0], c.message) << c.name;
        EXPECT_FALSE(effect_.loaded) << c.name;
    }
}

}  // namespace

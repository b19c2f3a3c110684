// Text inputs: the weighted character limit (UTF-16 code units above U+07FF count twice), cropping
// between whole characters, the caret, the placeholder, and the width limit with its hidden label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIInput.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/Utf8.h"

using toolkit::UIInput;
using toolkit::UILabel;

namespace {

// Three CJK characters, one character outside the basic plane, U+07FF, U+0800 and U+FFFF.
const std::string kHan = "\xE4\xB8\xAD";        // U+4E2D
// Two UTF-16 code units, both above U+07FF, so this one character weighs 2 x 2 = 4.
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600
const std::string k7FF = "\xDF\xBF";
const std::string k800 = "\xE0\xA0\x80";
// Weighs 1 although it lies above U+07FF, the one exception among the weights tested below.
const std::string kFFFF = "\xEF\xBF\xBF";

class InputTest : public toolkit_test::ToolkitTest {
protected:
    // The label gets its text before the UIInput is added, and that text becomes the input's
    // placeholder, defaultText. A limit of 0 means no limit.
    UIInput& NewInput(int limit) {
        auto& go = Make("Input");
        auto& labelGo = Make("Label", go);
        label_ = labelGo.AddComponent<UILabel>();
        label_->set_text("Enter your name");
        auto* input = go.AddComponent<UIInput>();
        input->characterLimit = limit;
        return *input;
    }
    // Label of the input made last; each NewInput call replaces it, and it is null before the
    // first.
    UILabel* label_ = nullptr;
};

TEST_F(InputTest, CharacterWeights) {
    struct Case {
        std::string ch;
        int weight;
    };
    const Case cases[] = {{"a", 1}, {k7FF, 1}, {k800, 2}, {kHan, 2}, {kFFFF, 1}, {kEmoji, 4}};
    for (const Case& c : cases) EXPECT_EQ(UIInput::WeightOf(toolkit::DecodeUtf8(c.ch)), c.weight) << c.ch;
}

TEST_F(InputTest, TypingStopsAtTheLimit) {
    struct Case {
        const char* name;
        int limit;
        std::string typed;
        std::string value;
    };
    // Weights add up until a character would pass the limit, and that character is left out whole.
    // In the third row a, b and one CJK character make 1 + 1 + 2 = 4, so the second CJK character
    // would reach 6. In the fourth, 1 + 4 = 5 fills the field exactly.
    const Case cases[] = {
        {"four Latin letters fit four", 4, "abcde", "abcd"},
        {"only two CJK characters fit four", 4, kHan + kHan + kHan, kHan + kHan},
        {"the first character that does not fit stops the rest", 4, "ab" + kHan + kHan + "c", "ab" + kHan},
        {"a character outside the plane is four", 5, "a" + kEmoji + "b", "a" + kEmoji},
        {"no limit", 0, kHan + kHan + kHan, kHan + kHan + kHan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIInput& input = NewInput(c.limit);
        input.Insert(c.typed);
        EXPECT_EQ(input.value(), c.value);
        input.Insert("z");  // a full field takes nothing more
        // The row without a limit is exempt, since such a field is never full.
        if (c.limit > 0) {
            EXPECT_EQ(input.value(), c.value);
        }
    }
}

TEST_F(InputTest, InsertAtTheCaretCountsTextOnBothSides) {
    UIInput& input = NewInput(6);
    input.Insert("abcd");
    input.set_cursorPosition(2);
    input.Insert(kHan + kHan);  // 4 + 2 fits, a second CJK character would make 8
    EXPECT_EQ(input.value(), "ab" + kHan + "cd");
    // The caret counts characters, not bytes or weight: one CJK character of three bytes and
    // weight 2 moves it from 2 to 3, and DeleteBackward takes that character out whole.
    EXPECT_EQ(input.cursorPosition(), 3);
    input.DeleteBackward();
    EXPECT_EQ(input.value(), "abcd");
    EXPECT_EQ(input.cursorPosition(), 2);
}

TEST_F(InputTest, ValuesSetFromOutsideAreCroppedBetweenWholeCharacters) {
    UIInput& input = NewInput(5);
    std::vector<std::string> changes;
    // UIInput::current names the notifying input while the callbacks run. The value read there is
    // already cropped, so the recorded strings are the stored ones and not those passed to
    // set_value.
    input.onChange.Add([&] { changes.push_back(UIInput::current->value()); });
    input.set_value(kHan + kHan + kHan);  // 6 > 5: the third character goes whole
    EXPECT_EQ(input.value(), kHan + kHan);
    input.set_value(kHan + kHan);  // unchanged: no notification
    input.set_value("ab" + kEmoji);  // 2 + 4 > 5
    EXPECT_EQ(input.value(), "ab");
    EXPECT_EQ(changes, (std::vector<std::string>{kHan + kHan, "ab"}));
}

// Follows the label through four states: empty and unselected shows the placeholder, selected
// shows the value even when that is empty, deselecting keeps typed text, and clearing the value
// while unselected brings the placeholder back without a call to UpdateLabel.
TEST_F(InputTest, PlaceholderShowsWhileEmptyAndNotSelected) {
    UIInput& input = NewInput(0);
    auto* camera = Make("Camera").AddComponent<toolkit::UICamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(input.defaultText, "Enter your name");
    input.UpdateLabel();
    EXPECT_EQ(label_->text(), "Enter your name");
    toolkit::UICamera::Tap(&input.gameObject());  // pressing selects the field
    EXPECT_TRUE(input.isSelected());
    EXPECT_EQ(label_->text(), "");
    input.Insert("Kim");
    EXPECT_EQ(label_->text(), "Kim");
    toolkit::UICamera::Tap(nullptr);  // selecting nothing deselects it
    EXPECT_FALSE(input.isSelected());
    EXPECT_EQ(label_->text(), "Kim");
    input.set_value("");
    EXPECT_EQ(label_->text(), "Enter your name");
}

TEST_F(InputTest, WidthLimitKeepsWhatFitsInAHiddenCopyOfTheLabel) {
    UIInput& input = NewInput(0);
    label_->set_fontSize(20);
    label_->set_overflowMethod(toolkit::Overflow::ResizeFreely);
    input.widthLimit = 100;  // ten narrow glyphs of 10 px, five CJK glyphs of 20 px
    input.set_isSelected(true);
    // Fourteen narrow glyphs need 140 px; the first ten fill the 100 px exactly and are kept, so
    // reaching the limit is still allowed.
    input.Insert("abcdefghijklmn");
    EXPECT_EQ(input.value(), "abcdefghij");
    EXPECT_EQ(label_->text(), "abcdefghij");
    EXPECT_EQ(input.cursorPosition(), 10);

    // The visible label resizes freely and so cannot show where text stops fitting. The measuring
    // label is an inactive sibling with the same font size, clamped to a width equal to
    // widthLimit.
    UILabel* measure = input.widthLabel.get();
    ASSERT_NE(measure, nullptr);
    EXPECT_FALSE(measure->gameObject().activeSelf());
    EXPECT_EQ(measure->gameObject().parent(), label_->gameObject().parent());
    EXPECT_EQ(measure->overflowMethod(), toolkit::Overflow::ClampContent);
    EXPECT_EQ(measure->width(), 100);
    EXPECT_EQ(measure->fontSize(), 20);

    // Dropping the last CJK character leaves 20 + 80 = 100 px, which fits. Values set from outside
    // thus obey the width limit just as typed ones do.
    input.set_value("ab" + kHan + kHan + kHan + kHan + kHan);  // 2 x 10 + 5 x 20 = 120
    EXPECT_EQ(input.value(), "ab" + kHan + kHan + kHan + kHan);
    // The placeholder is never cut.
    input.set_isSelected(false);
    // Only the value is held to widthLimit; the placeholder reaches the label in full.
    input.defaultText = "a placeholder far wider than the limit";
    input.set_value("");
    EXPECT_EQ(label_->text(), input.defaultText);
}

}  // namespace

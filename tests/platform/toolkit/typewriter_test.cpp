// The typewriter effect: starts only through a restart, types by unscaled time, pauses and resumes
// where it was, and finishes an active run before a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/engine/Time.h"
#include "platform/toolkit/TypewriterEffect.h"
#include "platform/toolkit/UILabel.h"

using engine::Engine;
using toolkit::TypewriterEffect;
using toolkit::UILabel;

namespace {

class TypewriterTest : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        auto& go = Make("lblContent");
        label_ = go.AddComponent<UILabel>();
        label_->set_text("authored");
        effect_ = go.AddComponent<TypewriterEffect>();
        effect_->charsPerSecond = 10;  // one character per 0.1 s
        effect_->onFinished.Add([this] { finished_.push_back(label_->text()); });
    }
    UILabel* label_ = nullptr;
    TypewriterEffect* effect_ = nullptr;
    std::vector<std::string> finished_;
};

TEST_F(TypewriterTest, EnablingAloneTypesNothing) {
    Engine::Advance(0.5, 0.1);
    effect_->gameObject().SetActive(false);
    effect_->gameObject().SetActive(true);
    Engine::Advance(0.5, 0.1);
    EXPECT_FALSE(effect_->isActive());
    EXPECT_EQ(label_->text(), "authored");
}

TEST_F(TypewriterTest, TypesOneCharacterPerIntervalAndFinishesOnce) {
    effect_->ResetToBeginning("Hi\\nyo");  // read as "Hi", line feed, "yo"
    std::vector<std::string> shown;
    for (int i = 0; i < 7; ++i) {
        Engine::Step(0.1);
        shown.push_back(label_->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"H", "Hi", "Hi\n", "Hi\ny", "Hi\nyo", "Hi\nyo", "Hi\nyo"}));
    EXPECT_EQ(finished_, (std::vector<std::string>{"Hi\nyo"}));
    EXPECT_FALSE(effect_->isActive());
}

TEST_F(TypewriterTest, PausingFreezesAndResumingContinuesFromTheSameCharacter) {
    effect_->ResetToBeginning("abcdef");
    Engine::Advance(0.3, 0.1);
    EXPECT_EQ(label_->text(), "abc");
    effect_->PauseTypeEffect(true);
    Engine::Advance(1.0, 0.1);
    EXPECT_EQ(label_->text(), "abc");
    effect_->PauseTypeEffect(false);
    Engine::Step(0.1);
    EXPECT_EQ(label_->text(), "abcd");
    EXPECT_TRUE(finished_.empty());
}

TEST_F(TypewriterTest, RestartFinishesTheActiveRunFirst) {
    effect_->ResetToBeginning("first");
    Engine::Advance(0.2, 0.1);
    effect_->ResetToBeginning("second");
    EXPECT_EQ(finished_, (std::vector<std::string>{"first"}));  // the old text in full
    Engine::Step(0.1);
    EXPECT_EQ(label_->text(), "s");
    effect_->ResetToBeginning(std::string_view());  // a null text types the empty text
    Engine::Step(0.1);
    EXPECT_EQ(label_->text(), "");
    EXPECT_EQ(finished_.size(), 3u);
}

TEST_F(TypewriterTest, PeriodsAndLineFeedsWaitLongerAndTimeScaleDoesNotMatter) {
    effect_->delayOnPeriod = 0.2f;
    engine::Time::set_timeScale(0);
    effect_->ResetToBeginning("a.b");
    Engine::Step(0.1);
    Engine::Step(0.1);
    EXPECT_EQ(label_->text(), "a.");
    Engine::Advance(0.2, 0.1);  // 0.1 + 0.2 after the period
    EXPECT_EQ(label_->text(), "a.");
    Engine::Step(0.1);
    EXPECT_EQ(label_->text(), "a.b");
}

}  // namespace

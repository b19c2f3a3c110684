// Effect widgets under clipped panels: the clip values written into their own material copies
// (checked against matrices computed here for random transforms), draw calls that leave them out
// and pass render queues on, and the slider tween.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UIDrawCall.h"
#include "platform/toolkit/UIEffect.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UISprite.h"
#include "support/ConsoleCapture.h"

using engine::Material;
using toolkit::Clipping;
using toolkit::UIEffect;
using toolkit::UIPanel;

namespace {

// ---- matrices of our own: column vectors, row-major storage, Euler z then x then y ----
using M4 = std::array<double, 16>;

// Entry (i, j) is at i * 4 + j. With column vectors Mul(a, b) applies b first and then a, so a
// parent's matrix goes on the left. The sums build up in place, which needs r to start at zero.
M4 Mul(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return r;
}

// Builds a local matrix from position, angles in degrees and scale. The product reads from the
// right: scale, then rotation about z, x and y, then translation. Another order would give
// different results for the effect's tilted rotations.
M4 Trs(engine::Vector3 p, engine::Vector3 euler, engine::Vector3 s) {
    const double d = std::numbers::pi / 180;
    const double cx = std::cos(euler.x * d), sx = std::sin(euler.x * d), cy = std::cos(euler.y * d),
                 sy = std::sin(euler.y * d), cz = std::cos(euler.z * d), sz = std::sin(euler.z * d);
    const M4 rx{1, 0, 0, 0, 0, cx, -sx, 0, 0, sx, cx, 0, 0, 0, 0, 1};
    const M4 ry{cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1};
    const M4 rz{cz, -sz, 0, 0, sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const M4 t{1, 0, 0, p.x, 0, 1, 0, p.y, 0, 0, 1, p.z, 0, 0, 0, 1};
    const M4 sc{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1};
    return Mul(t, Mul(Mul(ry, Mul(rx, rz)), sc));
}

// Gauss-Jordan with partial pivoting.
M4 Inverse(M4 a) {
    // Starts as the identity and takes each row operation made on a, so it is the inverse once a
    // has become the identity. A singular a would divide by zero; the scales used here are at
    // least 0.2, so that does not arise.
    M4 inv{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int c = 0; c < 4; ++c) {
        // Picks the row with the largest entry in this column, from the diagonal down, to avoid
        // dividing by zero or by something tiny.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r * 4 + c]) > std::fabs(a[p * 4 + c])) p = r;
        for (int k = 0; k < 4; ++k) {
            std::swap(a[c * 4 + k], a[p * 4 + k]);
            std::swap(inv[c * 4 + k], inv[p * 4 + k]);
        }
        const double d = a[c * 4 + c];
        for (int k = 0; k < 4; ++k) {
            a[c * 4 + k] /= d;
            inv[c * 4 + k] /= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            // A copy, because a[r * 4 + c] turns to zero within the loop while the factor is still
            // needed.
            const double f = a[r * 4 + c];
            for (int k = 0; k < 4; ++k) {
                a[r * 4 + k] -= f * a[c * 4 + k];
                inv[r * 4 + k] -= f * inv[c * 4 + k];
            }
        }
    }
    return inv;
}

// Treats p as a point with w = 1, so the translation in entries 3, 7 and 11 counts. The bottom row
// is left out, as it is 0, 0, 0, 1 for these matrices.
std::array<double, 3> Apply(const M4& m, std::array<double, 3> p) {
    return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

// The tolerance is 0.001 for values up to one and grows with larger ones: a wanted 20 may be off
// by 0.02.
void ExpectNear(const Material::Vector& got, std::array<double, 4> want, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3 * std::max(1.0, std::fabs(want[i]))) << what << "[" << i << "]";
}

// Half size over softness, so 200 over 10 gives 20. Zero softness means a hard edge and gives 1000
// in place of a division by zero.
double Sharpness(double half, double softness) { return softness > 0 ? half / softness : 1000; }

class EffectTest : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        shared_.set_name("sparks");
        shared_.set_renderQueue(3002);
    }

    static UIPanel& Panel(engine::GameObject& go, Clipping clipping, toolkit::Vector4 region, toolkit::Vector2 offset,
                          toolkit::Vector2 softness) {
        auto* p = go.AddComponent<UIPanel>();
        p->set_clipping(clipping);
        p->set_baseClipRegion(region);
        p->set_clipOffset(offset);
        p->set_clipSoftness(softness);
        return *p;
    }

    UIEffect& Effect(engine::GameObject& parent, const std::string& name = "fx") {
        auto& go = Make(name, parent);
        // The renderer gets its material before the effect is added, since the effect copies the
        // renderer's material and then puts the copy in its place.
        go.AddComponent<engine::Renderer>()->set_sharedMaterial(&shared_);
        return *go.AddComponent<UIEffect>();
    }

    static Material& Mat(UIEffect& fx) { return *fx.mMat(); }

    Material shared_{nullptr};
};

TEST_F(EffectTest, ASoftClipBecomesTheFirstClipRangeAndArguments) {
    auto& root = Make("Panel");
    Panel(root, Clipping::SoftClip, {0, 0, 400, 200}, {0, 0}, {10, 10});
    UIEffect& fx = Effect(root);
    engine::Engine::Step();
    // The range holds minus centre over half size, then one over half size. Centre 0, 0 and halves
    // 200 and 100 give 0, 0, 1/200, 1/100. The arguments hold the two sharpnesses, 200 / 10 and
    // 100 / 10, then sine and cosine of the panel's relative angle, here 0.
    ExpectNear(Mat(fx).GetVector("_ClipRange0"), {0, 0, 1.0 / 200, 1.0 / 100}, "_ClipRange0");
    ExpectNear(Mat(fx).GetVector("_ClipArgs0"), {20, 10, 0, 1}, "_ClipArgs0");
    EXPECT_FALSE(Mat(fx).HasProperty("_ClipRange1"));
}

TEST_F(EffectTest, ClipValuesOfNestedPanelsMatchMatricesComputedForRandomTransforms) {
    // A fixed seed gives the same transforms on every run, so a failing round can be repeated.
    std::mt19937 rng(20261229);
    auto uni = [&](double lo, double hi) { return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng)); };
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto& outerGo = Make("Outer");
        auto& middleGo = Make("Middle", outerGo);
        auto& innerGo = Make("Inner", middleGo);
        const engine::Vector3 outerPos{uni(-300, 300), uni(-300, 300), 0}, middlePos{uni(-50, 50), uni(-50, 50), 0},
            innerPos{uni(-100, 100), uni(-100, 100), 0};
        // Panels turn about z alone and so stay in the screen plane; the effect below turns about
        // all three axes.
        const engine::Vector3 outerRot{0, 0, uni(-170, 170)}, middleRot{0, 0, uni(-40, 40)}, innerRot{0, 0, uni(-90, 90)};
        const engine::Vector3 outerScale{uni(0.5, 2), uni(0.5, 2), 1}, one{1, 1, 1};
        outerGo.transform().localPosition = outerPos;
        outerGo.transform().localEulerAngles = outerRot;
        outerGo.transform().localScale = outerScale;
        middleGo.transform().localPosition = middlePos;
        middleGo.transform().localEulerAngles = middleRot;
        innerGo.transform().localPosition = innerPos;
        innerGo.transform().localEulerAngles = innerRot;

        const toolkit::Vector4 outerRegion{uni(-50, 50), uni(-50, 50), uni(100, 800), uni(100, 800)};
        const toolkit::Vector2 outerOffset{uni(-30, 30), uni(-30, 30)}, outerSoft{0, uni(1, 20)};
        const toolkit::Vector4 innerRegion{uni(-50, 50), uni(-50, 50), uni(100, 800), uni(100, 800)};
        const toolkit::Vector2 innerOffset{uni(-30, 30), uni(-30, 30)}, innerSoft{uni(1, 20), 0};
        Panel(outerGo, Clipping::SoftClip, outerRegion, outerOffset, outerSoft);
        Panel(middleGo, Clipping::None, {0, 0, 10, 10}, {0, 0}, {0, 0});
        Panel(innerGo, Clipping::SoftClip, innerRegion, innerOffset, innerSoft);

        UIEffect& fx = Effect(innerGo);
        const engine::Vector3 fxPos{uni(-80, 80), uni(-80, 80), uni(-5, 5)}, fxRot{uni(-60, 60), uni(-60, 60), uni(-180, 180)},
            fxScale{uni(0.2, 3), uni(0.2, 3), uni(0.2, 3)};
        fx.transform().localPosition = fxPos;
        fx.transform().localEulerAngles = fxRot;
        fx.transform().localScale = fxScale;
        // Clip values are written during a render, so they have to be read after a step.
        engine::Engine::Step();

        const M4 outerW = Trs(outerPos, outerRot, outerScale);
        const M4 middleW = Mul(outerW, Trs(middlePos, middleRot, one));
        const M4 innerW = Mul(middleW, Trs(innerPos, innerRot, one));
        const M4 fxW = Mul(innerW, Trs(fxPos, fxRot, fxScale));

        // Takes a point from the effect's space to the world and from there into the own panel's
        // space.
        const M4 trans = Mul(Inverse(innerW), fxW);
        const Material::Matrix got = Mat(fx).GetMatrix("_TransMatrix");
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], trans[i], 1e-3 * std::max(1.0, std::fabs(trans[i]))) << "_TransMatrix[" << i << "]";

        // Level 0: the own panel.
        const double icx = innerRegion.x + innerOffset.x, icy = innerRegion.y + innerOffset.y, ihx = innerRegion.z / 2,
                     ihy = innerRegion.w / 2;
        // The centre is the region's centre plus the clip offset: centre 30 with half size 60
        // gives -0.5 and 1/60. The own panel has no angle to itself, hence sine 0 and cosine 1.
        ExpectNear(Mat(fx).GetVector("_ClipRange0"), {-icx / ihx, -icy / ihy, 1 / ihx, 1 / ihy}, "_ClipRange0");
        ExpectNear(Mat(fx).GetVector("_ClipArgs0"), {Sharpness(ihx, innerSoft.x), Sharpness(ihy, innerSoft.y), 0, 1}, "_ClipArgs0");

        // Level 1: the outer panel, moved into the own panel's frame; the plain panel between counts for nothing.
        const auto q = Apply(Inverse(outerW), Apply(innerW, {0, 0, 0}));
        // q is the own panel's origin in the outer panel's space, so subtracting it gives the
        // outer clip centre as seen from that origin. The axes are still the outer panel's; the
        // turn goes separately into the arguments.
        const double ocx = outerRegion.x + outerOffset.x - q[0], ocy = outerRegion.y + outerOffset.y - q[1],
                     ohx = outerRegion.z / 2, ohy = outerRegion.w / 2;
        // The outer angle cancels out: outer - (outer + middle + inner). The loops bring the
        // difference into -180 to 180.
        double rel = -(middleRot.z + innerRot.z);  // outer's z minus the own panel's world z
        while (rel > 180) rel -= 360;
        while (rel < -180) rel += 360;
        // Middle 40 and inner 50 give rel -90 and a of +90 degrees, so the arguments end in 1, 0.
        const double a = -rel * std::numbers::pi / 180;
        ExpectNear(Mat(fx).GetVector("_ClipRange1"), {-ocx / ohx, -ocy / ohy, 1 / ohx, 1 / ohy}, "_ClipRange1");
        ExpectNear(Mat(fx).GetVector("_ClipArgs1"),
                   {Sharpness(ohx, outerSoft.x), Sharpness(ohy, outerSoft.y), std::sin(a), std::cos(a)}, "_ClipArgs1");
        EXPECT_FALSE(Mat(fx).HasProperty("_ClipRange2"));
        // Removes the whole hierarchy before the next round builds one with the same names.
        engine::Destroy(&outerGo);
        engine::Engine::Step();
    }
}

TEST_F(EffectTest, EffectsSharingAMaterialEachKeepTheirOwnCopyAndClipValues) {
    auto& left = Make("Left");
    Panel(left, Clipping::SoftClip, {0, 0, 400, 200}, {0, 0}, {0, 0});
    auto& right = Make("Right");
    Panel(right, Clipping::SoftClip, {50, 0, 100, 100}, {0, 0}, {0, 0});
    UIEffect& a = Effect(left, "a");
    UIEffect& b = Effect(right, "b");
    engine::Engine::Step();
    ASSERT_NE(a.mMat(), nullptr);
    EXPECT_NE(a.mMat(), b.mMat());
    EXPECT_NE(a.mMat(), &shared_);
    EXPECT_EQ(a.mMat()->name(), "[Effect]3002sparks");
    EXPECT_EQ(a.GetComponent<engine::Renderer>()->sharedMaterial(), a.mMat());
    EXPECT_EQ(a.material(), a.mMat());
    ExpectNear(a.mMat()->GetVector("_ClipRange0"), {0, 0, 1.0 / 200, 1.0 / 100}, "a");
    // Region centre 50 and half size 50 give -50 / 50 = -1.
    ExpectNear(b.mMat()->GetVector("_ClipRange0"), {-1, 0, 1.0 / 50, 1.0 / 50}, "b");
    // The shared material stays untouched; writing there would make the two panels' values
    // overwrite each other.
    EXPECT_FALSE(shared_.HasProperty("_ClipRange0"));
}

TEST_F(EffectTest, APanelTiltedOffTheScreenPlaneWarnsOnEveryRenderAndStillClips) {
    auto& outer = Make("Outer");
    Panel(outer, Clipping::SoftClip, {0, 0, 400, 200}, {0, 0}, {0, 0});
    outer.transform().localEulerAngles = {20, 0, 0};
    auto& inner = Make("Inner", outer);
    Panel(inner, Clipping::SoftClip, {0, 0, 100, 100}, {0, 0}, {0, 0});
    UIEffect& fx = Effect(inner);
    inner.transform().localEulerAngles = {-20, 0, 0};  // the own panel is level again
    testsupport::ConsoleCapture console;
    engine::Engine::Step();
    engine::Engine::Step();
    int warnings = 0;
    for (const auto& line : console.Lines())
        if (line.text == "Panel can only be clipped properly if X and Y rotation is left at 0") ++warnings;
    // One warning for each of the two steps, from the outer panel alone, because the inner -20
    // cancels the outer 20.
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(Mat(fx).HasProperty("_ClipRange1"));
}

TEST_F(EffectTest, WithoutAClippingPanelNothingIsWrittenAndTheEffectStillJoinsItsPanel) {
    auto& root = Make("Panel");
    UIPanel& panel = Panel(root, Clipping::None, {0, 0, 400, 200}, {0, 0}, {0, 0});
    UIEffect& fx = Effect(root);
    // The effect's enable does not register it; the renders after it do.
    EXPECT_TRUE(panel.widgets().empty());
    engine::Engine::Step();
    EXPECT_EQ(panel.widgets(), (std::vector<toolkit::UIWidget*>{&fx}));
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_EQ(fx.count, 0);
    // Three renders and not one property written: without a clipping panel the copy is left alone.
    EXPECT_EQ(Mat(fx).writeCount(), 0);
}

TEST_F(EffectTest, TextureAndShaderCannotBeSetOnAnEffect) {
    auto& root = Make("Panel");
    UIEffect& fx = Effect(root);
    engine::Object texture;
    // The texture is set on the effect's own material, which is where mainTexture reads it; the
    // setters on the effect itself throw.
    Mat(fx).SetTexture("_MainTex", &texture);
    EXPECT_EQ(fx.mainTexture(), &texture);
    EXPECT_THROW(fx.set_mainTexture(&texture), std::logic_error);
    EXPECT_THROW(fx.set_shader("Other"), std::logic_error);
}

TEST_F(EffectTest, PanelsGiveEffectsNoDrawCallAndRenderQueuesReachAnEffectsMaterial) {
    auto& root = Make("Panel");
    UIPanel& panel = Panel(root, Clipping::None, {0, 0, 400, 200}, {0, 0}, {0, 0});
    auto* sprite = Make("icon", root).AddComponent<toolkit::UISprite>();
    UIEffect& fx = Effect(root);
    engine::Engine::Step();  // the effect joins its panel
    ASSERT_EQ(panel.widgets().size(), 2u);
    panel.FillAllDrawCalls();
    ASSERT_EQ(panel.drawCalls().size(), 1u);
    EXPECT_EQ(panel.drawCalls()[0]->widgets.size(), 1u);
    EXPECT_EQ(panel.drawCalls()[0]->widgets[0].get(), sprite);

    // A draw call without its own material hands the queue to its effect.
    toolkit::UIDrawCall bare;
    bare.Partical = &fx;
    bare.set_renderQueue(3010);
    EXPECT_EQ(Mat(fx).renderQueue(), 3010);
    toolkit::UIDrawCall& made = *panel.drawCalls()[0];
    made.Partical = &fx;
    // This one has a material of its own, which takes 3020, so the effect keeps the 3010 from
    // before.
    made.set_renderQueue(3020);
    EXPECT_EQ(made.dynamicMaterial()->renderQueue(), 3020);
    EXPECT_EQ(Mat(fx).renderQueue(), 3010);
}

// ---- the slider tween ----

TEST_F(EffectTest, ASliderTweenShowsTheFractionalPartOfItsValue) {
    auto& go = Make("Bar");
    auto* bar = go.AddComponent<toolkit::UISlider>();
    toolkit::TweenSlider* tween = toolkit::TweenSlider::Begin(go, 2, 0.5f, 2.5f);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    struct Step {
        float factor, value, bar;
    };
    // The value runs linearly from 0.5 to 2.5 and the bar shows what is left after the whole part:
    // factor 0.4 gives 0.5 + 0.4 * 2 = 1.3 and a bar of 0.3. A whole value such as 1.0 or 2.0
    // shows an empty bar.
    for (const Step& s : {Step{0.25f, 1.0f, 0.0f}, Step{0.4f, 1.3f, 0.3f}, Step{0.5f, 1.5f, 0.5f}, Step{0.75f, 2.0f, 0.0f},
                          Step{0.99f, 2.48f, 0.48f}, Step{1.0f, 2.5f, 0.5f}}) {
        tween->Sample(s.factor, false);
        EXPECT_NEAR(tween->value(), s.value, 1e-4) << s.factor;
        EXPECT_NEAR(bar->value(), s.bar, 1e-4) << s.factor;
    }
    // Start and end take the tween's full value, 1.75, and not just its fractional part. The end
    // may lie below the start.
    tween->set_value(1.75f);
    tween->SetStartToCurrentValue();
    tween->set_value(0.25f);
    tween->SetEndToCurrentValue();
    EXPECT_EQ(tween->from, 1.75f);
    EXPECT_EQ(tween->to, 0.25f);
}

TEST_F(EffectTest, ASliderTweenWithoutAProgressBarLogsAndDisablesItself) {
    auto& go = Make("NoBar");
    // Has to exist before Begin, which is where the missing bar is logged.
    testsupport::ConsoleCapture console;
    toolkit::TweenSlider* tween = toolkit::TweenSlider::Begin(go, 1, 0, 1);
    EXPECT_EQ(tween->slider(), nullptr);
    EXPECT_FALSE(tween->enabled());
    bool logged = false;
    for (const auto& line : console.Lines()) logged |= line.type == engine::LogType::Error && line.text.find("TweenSlider") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace

// The model runtime on its own: model data, motion files, motion queues with priorities,
// expressions, matrices, hit tests and the small inputs (target point, accelerometer, pose, blink).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/live2d/L2DBaseModel.h"
#include "platform/live2d/Live2DModel.h"
#include "platform/live2d/Matrix44.h"
#include "platform/live2d/Motion.h"
#include "platform/live2d/Support.h"

using namespace live2d;

namespace {

// D_BODY has just two points, opposite corners, which is enough for a bounding box of x 50 to 350
// and y 300 to 800. ARM_B starts hidden. Several tests rely on these numbers, so a change here
// moves their expected values.
const char* kModel = R"({"canvas": {"width": 400, "height": 800},
  "parameters": [{"id": "PARAM_ANGLE_X", "min": -30, "max": 30, "default": 0},
                 {"id": "PARAM_EYE_L_OPEN", "min": 0, "max": 1, "default": 1},
                 {"id": "PARAM_HAIR", "min": -10, "max": 10, "default": 0}],
  "parts": [{"id": "ARM_A", "opacity": 1}, {"id": "ARM_B", "opacity": 0}],
  "drawables": [{"id": "D_HEAD", "points": [[100, 0], [300, 0], [300, 200], [100, 200]]},
                {"id": "D_BODY", "points": [[50, 300], [350, 800]]}]})";

// Uses EXPECT because ASSERT returns without a value and so does not compile in a function that
// returns one. After a failed load the caller gets null.
std::unique_ptr<Live2DModel> Model() {
    auto m = Live2DModel::loadModel(kModel);
    EXPECT_TRUE(m);
    return m;
}

// Plays `queue` on `m` at these times, `param` starting from 0 each time, and reads it after each.
std::vector<float> Play(MotionQueueManager& queue, Live2DModel& m, const std::string& param, std::vector<double> times) {
    std::vector<float> out;
    for (double t : times) {
        // Without this reset a fade would blend with the result of the step before. The queue
        // itself keeps its state, so a later Play goes on where the last one stopped.
        m.setParamFloat(param, 0);
        queue.updateParam(m, t);
        out.push_back(m.getParamFloat(param));
    }
    return out;
}

}  // namespace

TEST(ModelData, ReadsCanvasRangesAndRefusesWhatIsNotModelData) {
    auto m = Model();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getCanvasWidth(), 400);
    EXPECT_EQ(m->getCanvasHeight(), 800);
    m->setParamFloat("PARAM_ANGLE_X", 50);
    EXPECT_EQ(m->getParamFloat("PARAM_ANGLE_X"), 30);  // clamped to its range
    // The weight scales the addition: 30 + (-100 x 0.5) = -20, which is inside the range and not
    // clamped.
    m->addToParamFloat("PARAM_ANGLE_X", -100, 0.5f);
    EXPECT_EQ(m->getParamFloat("PARAM_ANGLE_X"), -20);
    // A weighted set mixes the old and the new value: -20 x 0.5 + 10 x 0.5 = -5.
    m->setParamFloat("PARAM_ANGLE_X", 10, 0.5f);
    EXPECT_EQ(m->getParamFloat("PARAM_ANGLE_X"), -5);
    EXPECT_EQ(m->getPartsOpacity("ARM_B"), 0);

    // Refused in turn: empty text, text that is not JSON, no canvas, a canvas of no width, a
    // drawable without points and a parameter without an id.
    for (const char* bad : {"", "not json", "{}", R"({"canvas": {"width": 0, "height": 5}})",
                            R"({"canvas": {"width": 5, "height": 5}, "drawables": [{"id": "D", "points": []}]})",
                            R"({"canvas": {"width": 5, "height": 5}, "parameters": [{"min": 0}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Live2DModel::loadModel(bad));
    }
}

TEST(ModelData, SavedParametersComeBackEachFrameSoAdditionsDoNotPileUp) {
    auto m = Model();
    m->setParamFloat("PARAM_HAIR", 2);  // an initial value, before anything was saved
    // The first loadParam comes before any save and must leave the 2 in place. After that each
    // frame saves 2 and adds 1, and the next load takes the 3 back to 2. Saving after the addition
    // would let the value climb by 1 a frame.
    for (int frame = 0; frame < 3; ++frame) {
        m->loadParam();
        EXPECT_EQ(m->getParamFloat("PARAM_HAIR"), 2);
        m->saveParam();
        m->addToParamFloat("PARAM_HAIR", 1);
    }
}

TEST(MotionFile, ReadsWithAndWithoutByteOrderMark) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        float fps;
        double durationMsec;
        int fadeIn;
    };
    // The longest curve sets the length: 4 values at 10 fps last 400 ms, although the visibility
    // curve has 2.
    const std::string body = "# a comment\n$fps=10\n$fadein=200\n\nPARAM_ANGLE_X=0,10,20,30\nVISIBLE:ARM_B=0,1\n";
    // Duration is the number of frames x 1000 / fps, so 2 values at 20 fps give 100 ms. Without
    // settings a file gets 30 fps and a fade-in of 1000 ms. An empty file is a valid motion of
    // length 0, while one bad line refuses the whole file. In the refused cases the last three
    // numbers are fillers that are not compared.
    const std::vector<Case> cases = {
        {"plain", body, true, 10, 400, 200},
        {"byte-order mark", "\xEF\xBB\xBF" + body, true, 10, 400, 200},
        {"mark and CRLF", "\xEF\xBB\xBF# c\r\n$fps=20\r\nPARAM_ANGLE_X=1,2\r\n", true, 20, 100, 1000},
        {"mark before a curve", "\xEF\xBB\xBFPARAM_ANGLE_X=1,2,3", true, 30, 100, 1000},
        {"unknown setting skipped", "$fps=10\n$unknown=3\nPARAM_ANGLE_X=1\n", true, 10, 100, 1000},
        {"empty file", "", true, 30, 0, 1000},
        {"value not a number", "PARAM_ANGLE_X=0,abc\n", false, 0, 0, 0},
        {"empty value", "PARAM_ANGLE_X=0,,1\n", false, 0, 0, 0},
        {"line without =", "PARAM_ANGLE_X\n", false, 0, 0, 0},
        {"fps zero", "$fps=0\nPARAM_ANGLE_X=1\n", false, 0, 0, 0},
        {"mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFPARAM_ANGLE_X=1\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Live2DMotion::loadMotion(c.text);
        ASSERT_EQ(m != nullptr, c.ok);
        // A refused file has no motion to look into.
        if (!m) continue;
        EXPECT_EQ(m->fps(), c.fps);
        EXPECT_DOUBLE_EQ(m->getDurationMSec(), c.durationMsec);
        EXPECT_EQ(m->getFadeIn(), c.fadeIn);
    }
}

TEST(MotionFile, CurvesInterpolateBetweenFramesAndSetPartVisibility) {
    auto model = Model();
    auto motion = Live2DMotion::loadMotion("$fps=10\nPARAM_ANGLE_X=0,10,20,30\nVISIBLE:ARM_B=0,0,1,1\n");
    // The file sets no fade-in, and the default of 1000 ms would mix the curve with the 0 that
    // Play writes.
    motion->setFadeIn(0);
    motion->setFadeOut(0);
    MotionQueueManager q;
    // Starting takes no time argument: the motion counts from its first update, here 1000. So 1050
    // is half way between frames 0 and 1 and gives 5, and 1350 lies past the last frame at 300 ms
    // and holds 30.
    q.startMotion(motion);
    // Frames are 100 ms apart; the motion lasts 400 ms and is gone from then on.
    EXPECT_EQ(Play(q, *model, "PARAM_ANGLE_X", {1000, 1050, 1200, 1350}), (std::vector<float>{0, 5, 20, 30}));
    EXPECT_EQ(model->getPartsOpacity("ARM_B"), 1);
    EXPECT_FALSE(q.isFinished());
    // Exactly 400 ms after the first update: the end itself already counts as finished.
    Play(q, *model, "PARAM_ANGLE_X", {1400});
    EXPECT_TRUE(q.isFinished());
}

TEST(MotionQueue, FadesWeighTheMotionAgainstWhatWasThere) {
    auto model = Model();
    // The curve is constant, so any change in the result comes from the fades.
    auto motion = Live2DMotion::loadMotion("$fps=1\nPARAM_ANGLE_X=20,20,20,20,20\n");  // 5 s
    motion->setFadeIn(1000);
    motion->setFadeOut(1000);
    MotionQueueManager q;
    q.startMotion(motion);
    // In over the first second, out over the last.
    auto got = Play(q, *model, "PARAM_ANGLE_X", {0, 500, 1000, 3000, 4500});
    // At 500 the fade-in is half done: 20 x 0.5 + 0 x 0.5 = 10. At 4500 half of the last second is
    // left, which gives 10 again.
    EXPECT_EQ(got, (std::vector<float>{0, 10, 20, 20, 10}));
}

TEST(MotionQueue, ANewMotionFadesTheOldOneOutAndEntryNumbersAreNeverReused) {
    auto model = Model();
    // Ten frames at 1 fps last 10 s, so nothing ends by itself within the 400 ms played here.
    auto looong = Live2DMotion::loadMotion("$fps=1\nPARAM_ANGLE_X=1,1,1,1,1,1,1,1,1,1\n");
    looong->setFadeIn(0);
    looong->setFadeOut(300);
    // Two managers, to show that entry numbers differ across managers and not just within one.
    L2DMotionManager a, b;
    int first = a.startMotion(looong);
    // This update gets the first entry running before the second start tells it to fade out.
    Play(a, *model, "PARAM_ANGLE_X", {0});
    int second = a.startMotion(looong);
    int other = b.startMotion(looong);
    EXPECT_NE(first, second);
    EXPECT_NE(second, other);
    EXPECT_NE(first, other);
    // The fade-out is timed from this update, the first one after the new start, so it runs from
    // 100 to 400.
    Play(a, *model, "PARAM_ANGLE_X", {100});
    EXPECT_FALSE(a.isFinished(first));
    Play(a, *model, "PARAM_ANGLE_X", {400});  // 300 ms of fade-out since it was told
    EXPECT_TRUE(a.isFinished(first));
    EXPECT_FALSE(a.isFinished(second));
    // Ends everything at once: no update follows before the check, and no fade-out is waited for.
    a.stopAllMotions();
    EXPECT_TRUE(a.isFinished());
    int later = a.startMotion(looong);
    for (int n : {first, second, other}) EXPECT_NE(later, n);
}

TEST(MotionManager, PriorityTable) {
    // current and reserved before; the priority asked; accepted.
    struct Case {
        int current, reserved, asked;
        bool accepted;
    };
    // A request is accepted only when it is higher than both the current and the reserved
    // priority. An equal one loses, so 2 against a current 2 is refused and 3 is accepted, and 0
    // loses even on an idle manager.
    const std::vector<Case> cases = {
        {0, 0, 1, true},  {0, 0, 2, true},  {0, 0, 0, false}, {2, 0, 2, false}, {2, 0, 1, false},
        {2, 0, 3, true},  {1, 0, 2, true},  {0, 2, 2, false}, {0, 2, 1, false}, {0, 1, 2, true},
        {1, 2, 2, false}, {3, 0, 3, false},
    };
    auto motion = Live2DMotion::loadMotion("PARAM_ANGLE_X=1,1,1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " reserved " << c.reserved << " asked " << c.asked);
        L2DMotionManager m;
        // A current priority of 0 means nothing is playing, so no motion is started. The start
        // comes before the reservation because starting can clear one.
        if (c.current) m.startMotionPrio(motion, c.current);
        m.setReservePriority(c.reserved);
        EXPECT_EQ(m.reserveMotion(c.asked), c.accepted);
        // A refusal must leave the earlier reservation as it was.
        EXPECT_EQ(m.getReservePriority(), c.accepted ? c.asked : c.reserved);
    }
}

TEST(MotionManager, StartingClearsItsOwnReservationAndAnEmptyQueueGivesThePriorityBack) {
    auto model = Model();
    auto motion = Live2DMotion::loadMotion("$fps=10\nPARAM_ANGLE_X=1\n");  // 100 ms
    L2DMotionManager m;
    ASSERT_TRUE(m.reserveMotion(2));
    m.startMotionPrio(motion, 2);
    EXPECT_EQ(m.getReservePriority(), 0);
    EXPECT_EQ(m.getCurrentPriority(), 2);
    m.updateParam(*model, 0);
    EXPECT_EQ(m.getCurrentPriority(), 2);
    // The single frame at 10 fps ends at 100 ms, and the same update that removes it sets the
    // priority back to 0.
    m.updateParam(*model, 100);
    EXPECT_TRUE(m.isFinished());
    EXPECT_EQ(m.getCurrentPriority(), 0);
}

TEST(Expression, CalculationsAndItLastsUntilReplaced) {
    auto model = Model();
    // Without "calc" the value is added: 2 + 5 = 7. "mult" scales the eye's default of 1 to 0.5,
    // and "set" replaces the value. Fades of 0 give the expression its full weight at the first
    // update.
    auto e = L2DExpressionMotion::loadJson(R"({"fade_in": 0, "fade_out": 0, "params": [
        {"id": "PARAM_ANGLE_X", "val": 5},
        {"id": "PARAM_EYE_L_OPEN", "val": 0.5, "calc": "mult"},
        {"id": "PARAM_HAIR", "val": 3, "calc": "set"}]})");
    ASSERT_TRUE(e);
    model->setParamFloat("PARAM_ANGLE_X", 2);
    MotionQueueManager q;
    int n = q.startMotion(e);
    q.updateParam(*model, 0);
    EXPECT_EQ(model->getParamFloat("PARAM_ANGLE_X"), 7);
    EXPECT_EQ(model->getParamFloat("PARAM_EYE_L_OPEN"), 0.5f);
    EXPECT_EQ(model->getParamFloat("PARAM_HAIR"), 3);
    q.updateParam(*model, 100000);
    EXPECT_FALSE(q.isFinished(n));
    // Time alone did not end the expression; a new start does. With a fade-out of 0 the old entry
    // is gone after one update.
    q.startMotion(e);
    q.updateParam(*model, 100001);
    EXPECT_TRUE(q.isFinished(n));
    // An unknown calculation refuses the file, and so does a parameter without "val".
    EXPECT_FALSE(L2DExpressionMotion::loadJson(R"({"params": [{"id": "A", "val": 1, "calc": "pow"}]})"));
    EXPECT_FALSE(L2DExpressionMotion::loadJson(R"({"params": [{"id": "A"}]})"));
}

TEST(Matrix, ModelMatrixPutsTheCanvasOnTheUnitSquareAndInvertsBack) {
    // For this canvas x becomes cx / 200 - 1 and y becomes 1 - cy / 400. The y axis turns over
    // because canvas y grows downwards: 800 maps to -1.
    L2DModelMatrix m(400, 800);
    struct Case {
        float cx, cy, x, y;
    };
    for (const Case& c : std::vector<Case>{{0, 0, -1, 1}, {400, 0, 1, 1}, {0, 800, -1, -1}, {200, 400, 0, 0}}) {
        EXPECT_FLOAT_EQ(m.transformX(c.cx), c.x);
        EXPECT_FLOAT_EQ(m.transformY(c.cy), c.y);
        EXPECT_FLOAT_EQ(m.invertTransformX(c.x), c.cx);
        EXPECT_FLOAT_EQ(m.invertTransformY(c.y), c.cy);
    }
}

TEST(Matrix, RotationIsRightHandedAndProductsApplyTheRightFactorFirst) {
    // A quarter turn about x takes +y to +z; a left-handed rotation would give z = -1.
    Vec3 y = L2DMatrix44::Rotation({1, 0, 0}, 90).transform({0, 1, 0});
    EXPECT_NEAR(y.x, 0, 1e-6);
    EXPECT_NEAR(y.y, 0, 1e-6);
    EXPECT_NEAR(y.z, 1, 1e-6);
    // Translate then scale, as the product's right factor first.
    L2DMatrix44 m = L2DMatrix44::Multiply(L2DMatrix44::Scaling(2, 2), L2DMatrix44::Translation(1, 0));
    // (1 + 1) x 2 = 4. With the factors applied the other way round it would be 1 x 2 + 1 = 3.
    EXPECT_FLOAT_EQ(m.transform({1, 0, 0}).x, 4);
    L2DMatrix44 v;
    // The in-place calls apply in the order they are made, so this gives 4 as well and not 3.
    v.multTranslate(1, 0);
    v.multScale(2, 2);
    EXPECT_FLOAT_EQ(v.transformX(1), 4);
}

TEST(HitTest, ByTheDrawablesBoundingBoxInModelSpace) {
    L2DBaseModel base;
    ASSERT_TRUE(base.loadModelData(kModel));
    struct Case {
        const char* id;
        float cx, cy;
        bool hit;
    };
    // The head's box is x 100 to 300 and y 0 to 200, so 99 is just outside and 299,199 just
    // inside. The point 200,100 lies in the head but above the body, whose box begins at y 300. An
    // unknown id is never hit.
    for (const Case& c : std::vector<Case>{{"D_HEAD", 200, 100, true},
                                           {"D_HEAD", 99, 100, false},
                                           {"D_HEAD", 299, 199, true},
                                           {"D_BODY", 200, 700, true},
                                           {"D_BODY", 200, 100, false},
                                           {"D_NONE", 200, 100, false}}) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.cx << "," << c.cy);
        const L2DModelMatrix& mm = base.getModelMatrix();
        // The cases are in canvas units, while the hit test takes model space, so each point goes
        // through the model's own matrix first.
        EXPECT_EQ(base.hitTestSimple(c.id, mm.transformX(c.cx), mm.transformY(c.cy)), c.hit);
    }
}

TEST(TargetPoint, EasesTowardsItsTargetAndStaysInRange) {
    L2DTargetPoint p;
    // Sets the starting time, so that the update at 100 covers 0.1 s.
    p.update(0);
    p.set(3, -0.5f);
    p.update(100);
    // One step covers the share 1 - e^(-rate x seconds) of the distance left. From 0 towards 1
    // that share is the position itself.
    float k = static_cast<float>(1 - std::exp(-L2DTargetPoint::kRate * 0.1));
    EXPECT_FLOAT_EQ(p.getX(), k);  // the target was clamped to 1
    EXPECT_FLOAT_EQ(p.getY(), -0.5f * k);
    for (int t = 200; t <= 3000; t += 100) p.update(t);
    EXPECT_NEAR(p.getX(), 1, 1e-4);
    EXPECT_NEAR(p.getY(), -0.5, 1e-4);
}

TEST(Accelerometer, AJoltIsAShakeAndAStillDeviceIsNot) {
    AccelerationHelper still, shaken;
    // The still device repeats one reading, while the shaken one jumps between -1 and 1 on x every
    // round. The same limit of 1.5 must separate the two.
    for (int i = 0; i < 30; ++i) {
        still.setCurAccel(0.1f, 0.2f, -1);
        still.update();
        shaken.setCurAccel(i % 2 ? 1.f : -1.f, 0, -1);
        shaken.update();
    }
    EXPECT_LT(still.getShake(), 1.5f);
    EXPECT_GT(shaken.getShake(), 1.5f);
    shaken.resetShake();
    EXPECT_EQ(shaken.getShake(), 0);
    EXPECT_NEAR(still.getAccelX(), 0.1, 1e-6);
}

TEST(Pose, ShowsOnePartPerGroupAndFollowsTheOneAMotionRaises) {
    auto model = Model();
    // HAND_A is not among the model's parts; as a link it takes the opacity of ARM_A.
    auto pose = L2DPose::load(R"({"fade_in": 100, "parts_visible": [{"group": [{"id": "ARM_A", "link": ["HAND_A"]}, {"id": "ARM_B"}]}]})");
    ASSERT_TRUE(pose);
    pose->updateParam(*model, 0);
    EXPECT_EQ(model->getPartsOpacity("ARM_A"), 1);
    EXPECT_EQ(model->getPartsOpacity("HAND_A"), 1);
    EXPECT_EQ(model->getPartsOpacity("ARM_B"), 0);
    model->setPartsOpacity("ARM_B", 1);  // as a motion's visibility curve does
    // Half of the 100 ms fade has passed. The raised part is fully shown at once, and just the old
    // one fades, to 0.5.
    pose->updateParam(*model, 50);
    EXPECT_EQ(model->getPartsOpacity("ARM_B"), 1);
    EXPECT_FLOAT_EQ(model->getPartsOpacity("ARM_A"), 0.5f);
    pose->updateParam(*model, 100);
    EXPECT_FLOAT_EQ(model->getPartsOpacity("ARM_A"), 0);
    EXPECT_EQ(model->getPartsOpacity("ARM_B"), 1);  // a fading part does not take over
}

TEST(EyeBlink, ClosesBothEyesAfterTheIntervalAndOpensThemAgain) {
    auto model = Model();
    L2DEyeBlink blink;
    // The blink keeps its phase between calls, so the times must rise from one call to the next.
    auto open = [&](double t) {
        blink.updateParam(*model, t);
        return model->getParamFloat("PARAM_EYE_L_OPEN");
    };
    EXPECT_EQ(open(0), 1);
    EXPECT_EQ(open(3999), 1);
    EXPECT_EQ(open(4000), 1);  // closing starts here
    // Closing takes 100 ms, so 50 ms in the eye is half open. It is still shut at 4150 and then
    // opens over 150 ms: half open at 4225, fully open at 4300.
    EXPECT_FLOAT_EQ(open(4050), 0.5f);
    EXPECT_EQ(open(4100), 0);
    EXPECT_EQ(model->getParamFloat("PARAM_EYE_R_OPEN"), 0);
    EXPECT_EQ(open(4150), 0);
    EXPECT_FLOAT_EQ(open(4225), 0.5f);
    EXPECT_EQ(open(4300), 1);
}

TEST(Physics, AParameterSwingsItsTargetAndItSettles) {
    auto model = Model();
    auto phys = L2DPhysics::load(R"({"physics_hair": [{"setup": {"length": 0.5, "regist": 4, "mass": 1},
        "src": [{"id": "PARAM_ANGLE_X", "scale": 0.1, "weight": 1}], "targets": [{"id": "PARAM_HAIR", "scale": 1, "weight": 1}]}]})");
    ASSERT_TRUE(phys);
    model->setParamFloat("PARAM_ANGLE_X", 20);
    float peak = 0;
    // Steps of 20 ms over 20 s, with the source held at 20, give the swing time to die down before
    // the last value is compared.
    for (int t = 0; t <= 20000; t += 20) {
        phys->updateParam(*model, t);
        peak = std::max(peak, model->getParamFloat("PARAM_HAIR"));
    }
    EXPECT_GT(peak, 0);
    EXPECT_NEAR(model->getParamFloat("PARAM_HAIR"), 2, 0.05);  // 20 x 0.1 once at rest
    // A pendulum of length 0 is refused when loading.
    EXPECT_FALSE(L2DPhysics::load(R"({"physics_hair": [{"setup": {"length": 0}}]})"));
}

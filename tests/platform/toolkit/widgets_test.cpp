// Smaller widgets: drag-and-drop items released into grids, textures taking their assets from
// bundle paths, progress bars and sprite fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/engine/Material.h"
#include "platform/toolkit/Font.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIDragDropItem.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UISprite.h"
#include "platform/toolkit/UITexture.h"

using engine::GameObject;
using toolkit::UICamera;

namespace {

// The bundle lookup belongs to the UITexture class, not to one widget, so it would otherwise stay
// installed for the next test.
class WidgetsTest : public toolkit_test::ToolkitTest {
protected:
    void TearDown() override {
        // The lookups capture locals of the test body by reference, and those are gone by now.
        // Clearing before the base teardown keeps anything run there from calling into them.
        toolkit::UITexture::SetBundleAssets({});
        ToolkitTest::TearDown();
    }
};

// Plays a press, a move and a release through UICamera. A drop into a grid gives one reposition,
// and the disabled tween of a child is started backwards only if that child is enlarged.
TEST_F(WidgetsTest, AnItemReleasedIntoAGridShrinksItsEnlargedChildBackAndTheGridRepositions) {
    struct Case {
        const char* name;
        float childScale;
        bool tween;
        bool intoGrid;
        bool reversed;
    };
    const Case cases[] = {
        {"enlarged child with a scale tween", 1.2f, true, true, true},
        {"child at scale 1", 1.0f, true, true, false},
        {"enlarged child without a tween", 1.2f, false, true, false},
        {"dropped outside any grid", 1.2f, true, false, false},
    };
    Make("Camera").AddComponent<UICamera>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& gridGo = Make("Grid");
        auto* grid = gridGo.AddComponent<toolkit::UIGrid>();
        grid->cellWidth = 100;
        // Into a grid: onto one of its cells, the grid being the container.
        GameObject& target = Make("Target", c.intoGrid ? &gridGo : nullptr);
        (c.intoGrid ? gridGo : target).AddComponent<toolkit::UIDragDropContainer>();
        int repositions = 0;
        grid->onReposition.Add([&] { ++repositions; });

        GameObject& item = Make("Item");
        item.AddComponent<toolkit::UIDragDropItem>();
        GameObject& icon = Make("Icon", item);
        icon.transform().localScale = {c.childScale, c.childScale, 1};
        toolkit::TweenScale* shrink = nullptr;
        if (c.tween) {
            shrink = icon.AddComponent<toolkit::TweenScale>();
            // The tween grows the icon from 1 to 1.2. Run backwards, direction -1, it takes an
            // icon at 1.2 back to 1. An icon already at 1 has nothing to undo, so its tween stays
            // disabled with direction 1.
            shrink->from = {1, 1, 1};
            shrink->to = {1.2f, 1.2f, 1};
            shrink->set_enabled(false);
        }
        UICamera::Press(&item, {0, 0});
        UICamera::Move({50, 0}, &item);
        EXPECT_FLOAT_EQ(item.transform().localPosition.x, 50);  // follows the drag
        UICamera::Release({50, 0}, &target);
        // In the grid cases the target is a cell without a container of its own, so the item must
        // land in the grid above it, not in the cell.
        EXPECT_EQ(item.parent(), c.intoGrid ? &gridGo : &target);
        EXPECT_EQ(repositions, c.intoGrid ? 1 : 0);
        if (shrink) {
            EXPECT_EQ(shrink->enabled(), c.reversed);
            EXPECT_EQ(shrink->direction(), c.reversed ? -1 : 1);
        }
        // In the grid cases the target and the item sit under the grid, so destroying the grid may
        // already have ended them. The check avoids a second destroy.
        for (GameObject* go : {&gridGo, &target, &item}) {
            if (go->IsAlive()) engine::Destroy(*go);
        }
        engine::Engine::Step();
    }
}

TEST_F(WidgetsTest, TexturesTakeTheirAssetsFromBundlePaths) {
    std::vector<std::string> closed;
    // Only the addresses of these two objects matter: the checks compare pointers.
    engine::Object& texture = toolkit::Font::Get("stand-in texture");
    engine::Object& material = toolkit::Font::Get("stand-in material");
    toolkit::UITexture::SetBundleAssets({
        [&](const std::string& path) -> engine::Object* {
            if (path == "tex/bg") return &texture;
            if (path == "mat/fx") return &material;
            return nullptr;
        },
        [&](const std::string& path) { closed.push_back(path); },
    });
    // Fields are set before the widget wakes, as a template sets them.
    auto& go = Make("Bg");
    go.SetActive(false);
    auto* tex = go.AddComponent<toolkit::UITexture>();
    tex->mTexPaths = {"tex/bg"};
    go.SetActive(true);
    EXPECT_EQ(closed, (std::vector<std::string>{"tex/bg"}));
    EXPECT_EQ(tex->mainTexture(), &texture);
    EXPECT_EQ(tex->material(), nullptr);

    tex->mMatPath = "mat/fx";
    EXPECT_EQ(tex->material(), &material);
    EXPECT_EQ(tex->mainTexture(), nullptr);  // with a material path the texture comes from it
    tex->mTexPaths = {"tex/missing"};
    tex->mMatPath.clear();
    EXPECT_EQ(tex->mainTexture(), nullptr);  // paths that were not loaded show nothing
    // A texture set directly is shown even though the path list still names the missing one.
    tex->set_mainTexture(&texture);
    EXPECT_EQ(tex->mainTexture(), &texture);
}

TEST_F(WidgetsTest, ABundleMaterialGetsTheTexturesOfItsPropertiesUpToTheShorterList) {
    engine::Object glow, mask, spare;
    // The lookup captures this pointer by reference, so each case can put its own material behind
    // the same path.
    engine::Material* material = nullptr;
    toolkit::UITexture::SetBundleAssets({
        [&](const std::string& path) -> engine::Object* {
            if (path == "mat/fx") return material;
            if (path == "tex/glow") return &glow;
            if (path == "tex/mask") return &mask;
            if (path == "tex/spare") return &spare;
            return nullptr;
        },
        [](const std::string&) {},
    });
    struct Case {
        const char* what;
        std::vector<std::string> props, paths;
        std::vector<std::pair<std::string, engine::Object*>> want;
    };
    // Properties and paths are paired by position up to the end of the shorter list. With _MainTex
    // and _Mask but only tex/glow, _MainTex gets glow and _Mask stays null; with one property and
    // two paths, tex/spare is not used.
    const Case cases[] = {
        {"more paths than properties", {"_MainTex"}, {"tex/glow", "tex/spare"}, {{"_MainTex", &glow}}},
        {"more properties than paths", {"_MainTex", "_Mask"}, {"tex/glow"}, {{"_MainTex", &glow}, {"_Mask", nullptr}}},
        {"pairs in order", {"_Mask", "_MainTex"}, {"tex/mask", "tex/glow"}, {{"_Mask", &mask}, {"_MainTex", &glow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new material per case, so a texture set by an earlier case cannot satisfy a check.
        engine::Material fresh(nullptr);
        material = &fresh;
        auto* tex = Make("Fx").AddComponent<toolkit::UITexture>();
        tex->mMatPath = "mat/fx";
        tex->mTexProps = c.props;
        tex->mTexPaths = c.paths;
        EXPECT_EQ(tex->material(), material);
        for (const auto& [prop, target] : c.want) EXPECT_EQ(material->GetTexture(prop), target) << prop;
        EXPECT_EQ(tex->mainTexture(), &glow);  // the material's main texture
    }
}

TEST_F(WidgetsTest, ProgressValuesAreClampedAndEveryChangeIsNotified) {
    auto* bar = Make("Bar").AddComponent<toolkit::UISlider>();
    std::vector<float> seen;
    // The bar is reachable through current only while its callbacks run; afterwards it is null
    // again.
    bar->onChange.Add([&] { seen.push_back(toolkit::UIProgressBar::current->value()); });
    bar->set_value(0.25f);
    bar->set_value(0.25f);
    bar->set_value(1.5f);
    bar->set_value(-1);
    // Four sets give three entries: the repeated 0.25 is no change, 1.5 is cut to 1 and -1 is
    // raised to 0.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1, 0}));
    EXPECT_EQ(toolkit::UIProgressBar::current, nullptr);

    auto* sprite = Make("Fill").AddComponent<toolkit::UISprite>();
    sprite->set_fillAmount(2);
    EXPECT_FLOAT_EQ(sprite->fillAmount(), 1);
}

}  // namespace

// Named resources from the assets folder: lookup by name, folders in file-name order, nine-slice
// borders from the slices table, sheets cut by rectangle, and missing or broken pictures.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/resources.h"

namespace {

using namespace engine;

TEST(Resources, FindsPicturesByNameAndFolder) {
  ASSERT_FALSE(Resources::Root().empty()) << "no assets folder found from the build tree";
  auto avatar = Resources::LoadPicture("userempty");
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->kind(), Picture::Kind::Svg);
  EXPECT_GT(avatar->width(), 0);
  EXPECT_EQ(Resources::LoadPicture("userempty"), avatar);  // loaded once

  auto ships = Resources::LoadAllPictures("Ships");
  ASSERT_GE(ships.size(), 1u);
  for (std::size_t i = 1; i < ships.size(); ++i) EXPECT_LT(ships[i - 1]->name(), ships[i]->name());
  EXPECT_EQ(ships[0]->width(), 1234);
  EXPECT_EQ(ships[0]->height(), 1336);
}

TEST(Resources, SlicedPicturesCarryTheirBorders) {
  auto arrow = Resources::LoadSprite("battle/arrow");
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->border.left, 10);
  EXPECT_EQ(arrow->border.right, 72);
  auto avatar = Resources::LoadSprite("userempty");
  ASSERT_TRUE(avatar);
  EXPECT_TRUE(avatar->border.empty());
}

TEST(Resources, MissingAndBrokenPicturesGiveNothing) {
  EXPECT_EQ(Resources::LoadSprite("no/such/picture"), nullptr);
  EXPECT_TRUE(Resources::LoadAllPictures("no_such_folder").empty());
  EXPECT_EQ(Picture::FromBytes("not a picture at all", "junk"), nullptr);
  EXPECT_EQ(Picture::FromBytes("", "empty"), nullptr);
  // An image without its picture still draws (nothing) and the app carries on.
  App app(AppOptions::Headless(100, 100));
  ASSERT_EQ(app.Init(), App::InitResult::Ok);
  auto& image = app.canvas().AddChild("i").AddComponent<Image>();
  image.SetSprite(Resources::LoadSprite("no/such/picture"));
  app.Frame(0.016);
  app.Draw();
  EXPECT_EQ(app.framesDrawn(), 1);
}

TEST(Resources, ShipSheetIsCutByRectangleWithPivotAndPixelsPerUnit) {
  auto sheet = Resources::LoadAllPictures("Ships");
  ASSERT_FALSE(sheet.empty());
  auto four = Sprite::Cut(sheet[0], {0, 0, 1234, 334}, {0.5f, 0.5f}, 100);
  auto one = Sprite::Cut(sheet[0], {0, 1002, 334, 334}, {0.5f, 0.5f}, 100);
  EXPECT_EQ(four->NativeSize(), Vec2(1234, 334));
  EXPECT_EQ(Sprite::Cut(sheet[0], {0, 0, 1234, 334}, {0.5f, 0.5f}, 200)->NativeSize(),
            Vec2(617, 167));
  App app(AppOptions::Headless(1300, 400));
  ASSERT_EQ(app.Init(), App::InitResult::Ok);
  app.canvasComponent().SetScaleMode(Canvas::ScaleMode::ConstantPixelSize);
  auto& image = app.canvas().AddChild("ship").AddComponent<Image>();
  image.SetSprite(four);
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform().sizeDelta(), Vec2(1234, 334));
  image.SetSprite(one);
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform().sizeDelta(), Vec2(334, 334));
}

}  // namespace

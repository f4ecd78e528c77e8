/*
 * Creates real splash windows and checks their size, outline, text box and drawing. The fixture
 * installs an in-memory environment that supplies the title, the fallback picture and the splash
 * path, and writes test pictures to a folder of its own. A test sets the splash path before
 * Create, or calls SetBitmap afterwards, then reads the geometry or renders into a bitmap. Each
 * window is destroyed and the events are pumped before the environment goes away.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <filesystem>

#include "ui/MemoryUiEnvironment.h"
#include "ui/SplashDlg.h"
#include "ui/tests/GuiTestSupport.h"

namespace {

class SplashTest : public testing::Test {
 protected:
  void SetUp() override {
    env.bitmaps[CSplashDlg::kFallbackBitmap] = SourcePath("lang/en/bitmaps/180.png");
    env.strings[CSplashDlg::kTitleString] = u"Dashboard";
    env.settings[UiSetting::PrefixName] = u"Orvo";
    // The dialog gets this pointer through a global, so it must be set before a window is created.
    // TearDown clears it while env still exists.
    SetUiEnvironment(&env);
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir = std::filesystem::temp_directory_path() / ("ui_splash_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    SetUiEnvironment(nullptr);
    std::filesystem::remove_all(dir);
  }
  // A grey splash with a 5-pixel magenta border.
  std::string WriteBorderedSplash(int w = 300, int h = 200) {
    wxImage img(w, h);
    img.SetRGB(wxRect(0, 0, w, h), 255, 0, 255);
    img.SetRGB(wxRect(5, 5, w - 10, h - 10), 160, 160, 160);
    std::string path = (dir / "splash.bmp").string();
    // BMP stores the colours without loss; a lossy format would blur the magenta and the key would
    // no longer match.
    img.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP);
    return path;
  }
  CMemoryUiEnvironment env;
  std::filesystem::path dir;
};

TEST_F(SplashTest, MagentaBorderIsNotPartOfTheWindow) {
  env.settings[UiSetting::SplashBmp] = platform::Utf8ToWide(WriteBorderedSplash());
  auto* splash = new CSplashDlg;
  ASSERT_TRUE(splash->Create());
  EXPECT_EQ(splash->GetTitle(), "Orvo Dashboard");
  EXPECT_EQ(splash->GetSize(), wxSize(300, 200));
  // The box ends 30 pixels from the right and 50 from the bottom. At a height of 200 that puts the
  // bottom at 150, equal to the top, so there is no room for text.
  EXPECT_EQ(splash->TextRect(), (ui::Rect{160, 150, 270, 150}));
  wxRegion shape = splash->Shape();
  EXPECT_EQ(shape.GetBox(), wxRect(5, 5, 290, 190));
  EXPECT_EQ(shape.Contains(4, 100), wxOutRegion);
  EXPECT_EQ(shape.Contains(5, 5), wxInRegion);
  // The box starts at 5 and is 290 by 190, so 294 and 194 are the last column and row inside.
  EXPECT_EQ(shape.Contains(294, 194), wxInRegion);
  EXPECT_EQ(shape.Contains(295, 100), wxOutRegion);
  splash->Show();
  splash->SetText(u"Initializing...");
  PumpEvents();
  // wxWidgets deletes a top-level window later, from the event loop, hence the pump after Destroy.
  splash->Destroy();
  PumpEvents();
}

TEST_F(SplashTest, MissingFileFallsBackOnPackBitmap) {
  env.settings[UiSetting::SplashBmp] = u"/nonexistent/splash.bmp";
  auto* splash = new CSplashDlg;
  ASSERT_TRUE(splash->Create());
  ASSERT_TRUE(splash->SplashBitmap().IsOk());
  EXPECT_EQ(splash->GetSize(), wxSize(360, 220));
  EXPECT_EQ(splash->TextRect(), (ui::Rect{30, 95, 330, 125}));
  EXPECT_EQ(splash->Shape().Contains(0, 0), wxOutRegion);  // rounded corner keyed out
  EXPECT_EQ(splash->Shape().Contains(180, 110), wxInRegion);
  // A file that is no bitmap falls back the same way.
  std::string junk = (dir / "junk.bmp").string();
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("not a picture", f);
  fclose(f);
  EXPECT_TRUE(splash->SetBitmap(junk, 255, 0, 255));
  EXPECT_EQ(splash->GetSize(), wxSize(360, 220));
  // Without the pack bitmap as well: FALSE and no bitmap.
  env.bitmaps.clear();
  // The pack bitmap is looked up again on each call, so clearing the map takes effect at once. The
  // failed load also drops the bitmap that was shown before.
  EXPECT_FALSE(splash->SetBitmap(junk, 255, 0, 255));
  EXPECT_FALSE(splash->SplashBitmap().IsOk());
  splash->Destroy();
  PumpEvents();
}

TEST_F(SplashTest, NoKeyMeansRectangularAndTextIsClippedToOneLine) {
  auto* splash = new CSplashDlg;
  ASSERT_TRUE(splash->Create());
  // A red value of -1 switches the key off, so the magenta border stays part of the window and the
  // shape is empty.
  ASSERT_TRUE(splash->SetBitmap(WriteBorderedSplash(400, 300), -1, 0, 255));
  EXPECT_TRUE(splash->Shape().IsEmpty());
  ui::Rect box = splash->TextRect();
  EXPECT_EQ(box, (ui::Rect{160, 150, 370, 250}));
  splash->SetText(std::u16string(200, u'W') + u"\nsecond");
  wxBitmap canvas(400, 300, 24);
  {
    // The inner block ends the DC's hold on the bitmap before it is converted to an image.
    wxMemoryDC dc(canvas);
    splash->Render(dc);
  }
  wxImage img = canvas.ConvertToImage();
  EXPECT_EQ(PixelAt(img, 0, 0), kKeyMagenta);
  int inside = 0, outside = 0, lowestRow = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      COLORREF c = PixelAt(img, x, y);
      // Only pixels dark in all three channels count as text; the grey has 160 and the magenta 255
      // in red, so both are skipped.
      if (RedOf(c) > 60 || GreenOf(c) > 60 || BlueOf(c) > 60) continue;  // not text
      if (box.Contains(x, y)) {
        ++inside;
        lowestRow = std::max(lowestRow, y);
      } else {
        ++outside;
      }
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_LT(lowestRow, 230);  // one line, centred: the second line is not drawn below
  splash->Destroy();
  PumpEvents();
}

}  // namespace

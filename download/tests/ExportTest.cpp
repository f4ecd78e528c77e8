// The shared library as the dashboard sees it: only CHttpMultiDownload is
// exported, and a download through it works.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "download/HttpMultiDownload.h"
#include "tests/support/NginxServer.h"
#include "download/tests/TestSupport.h"

namespace {

TEST(ExportTest, OnlyTheExportedClassIsVisible) {
  void* lib = dlopen(FETCHWELL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_NE(dlsym(lib, "_ZN18CHttpMultiDownload5StartEv"), nullptr);
  EXPECT_NE(dlsym(lib, "_ZN18CHttpMultiDownload4StopEv"), nullptr);
  EXPECT_NE(dlsym(lib, "_ZTV18CHttpMultiDownload"), nullptr);
  EXPECT_EQ(dlsym(lib, "_ZN16CDownloadManager5StartEv"), nullptr);
  EXPECT_EQ(dlsym(lib, "g_downloadManager"), nullptr);
  EXPECT_EQ(dlsym(lib, "_ZN15CHttpConnection4SendEv"), nullptr);
  dlclose(lib);
}

TEST(ExportTest, DownloadThroughTheSharedLibrary) {
  NginxServer server;
  ASSERT_TRUE(server.Start(""));
  const auto data = TestBytes(1500000, 3);
  server.AddFile("up.exe", data);
  TempFolder tmp;
  ProgressLog::Reset();

  // As the dashboard holds it: a member built and destroyed with its window.
  auto* holder = new CHttpMultiDownload;
  holder->Setting(Wide(server.Url("up.exe")), Wide(tmp.File("up.exe")), 10, 122880, &ProgressLog::Callback);
  EXPECT_EQ(holder->Start(), 1500000);
  holder->Stop();
  delete holder;
  EXPECT_EQ(ReadAll(tmp.File("up.exe")), data);
  EXPECT_EQ(ProgressLog::Sorted().back(), 99);
}

}  // namespace

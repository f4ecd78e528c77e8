// A QMI service message as the device delivers it (first byte: the service
// it came on; the rest: header and TLVs) taken through the main window's
// notice dispatch: the factory makes the message, the glue traces it and
// hands it by its key to the NDIS objects, which read its getters and
// update the session state. Nothing is connected, so nothing is sent; the
// queue must drain whatever the message holds.

#include "fuzz/FuzzSupport.h"
#include "ndis/QmiClientGlue.h"
#include "ndis/QmiGlueHost.h"
#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/MsgBuf.h"
#include "qmi/framework/RefCounted.h"

namespace {

struct NullWindow : IQmiGlueHost {
  bool PostQmiNotice() override { return true; }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  void ShowMessageBox(const std::string&) override {}
  void PostNdisState(int state) override { fuzz::Check(state >= 0 && state <= 2, "state outside 0 to 2"); }
  void ShowUploadVolume(uint32_t) override {}
  void ShowDownloadVolume(uint32_t) override {}
  void RunOnUiThread(std::function<void()>) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  MsgBuf buf(data + 1, static_cast<int32_t>(size - 1));
  buf.SetServiceType(data[0]);
  RefPtr<QmiMessage> message(MessageFactory::Instance().CreateFromMsgBuf(buf));
  if (!message) return 0;
  static NullWindow window;
  static CQmiClientGlue glue(window, "/nonexistent");
  RefPtr<Notice> notice(new RefCounted<MessageNotice>(message));
  glue.OnNotice(MessageManager::Instance(), notice);
  glue.OnQmiNotice();
  fuzz::Check(glue.PendingNotices() == 0, "a notice left in the queue");
  return 0;
}

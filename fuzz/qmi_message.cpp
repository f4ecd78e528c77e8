// A QMI service message as the device delivers it: the first byte is the
// service the frame came on, the rest the message (header and TLVs). The
// factory picks the class by its key and the class unpacks the TLVs; a
// message that is made is printed, as the log does. Every response and
// indication class of the catalogue is reached through its key (the seeds
// hold one message of each).

#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/MsgBuf.h"
#include "qmi/framework/QmiMessage.h"
#include "qmi/framework/RefPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  MsgBuf buf(data + 1, static_cast<int32_t>(size - 1));
  buf.SetServiceType(data[0]);
  RefPtr<QmiMessage> message(MessageFactory::Instance().CreateFromMsgBuf(buf));
  if (!message) return 0;
  fuzz::Check(message->GetServiceType() == data[0], "message of another service");
  std::ostringstream out;
  message->Print(out);
  message->PrintMsgBuf(out);
  message->GetTlvMap();
  return 0;
}

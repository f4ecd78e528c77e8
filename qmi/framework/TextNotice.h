#pragma once
// A report text: flag 0 is for the user (shown and logged), 1 is log only.

#include <string>

#include "qmi/framework/Notice.h"

class TextNotice : public Notice {
 public:
  enum Flag : uint8_t { kForUser = 0, kLogOnly = 1 };
  TextNotice(std::string text, uint8_t flag) : Notice(kText), text_(std::move(text)), flag_(flag) {}
  std::string GetText() const { return text_; }
  uint8_t GetFlag() const { return flag_; }

 private:
  std::string text_;
  uint8_t flag_;
};

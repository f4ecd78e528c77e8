#pragma once
// The observer the main window embeds.

#include "qmi/framework/Observer.h"

class NoticeObserver : public Observer {};

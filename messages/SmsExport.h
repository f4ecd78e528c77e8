#pragma once
// The message export without its dialog: the messages of one PC folder, or
// of all, written through the export-file writer as comma-separated lines of
// status name, number, time (in the user's LC_TIME locale) and text.

#include "messages/SmsData.h"
#include "phonebook/ExportFile.h"
#include "phonebook/PbUi.h"
#include "platform/files/OleDateTime.h"
#include "platform/text/WideText.h"

constexpr int kSmsExportAll = 4;

enum class SmsExportResult { kWritten, kNothingToExport, kCancelled, kNotSaved };

// `folder` 0 to 3, or kSmsExportAll. Nothing to export shows message 193.
SmsExportResult ExportMessages(CSmsData& store, int folder, CExportFile& file, IPbUi& ui);
// A record's time as the user's locale writes date and time.
platform::WString FormatLocaleTime(const OleDateTime& time);

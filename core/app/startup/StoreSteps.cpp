// Data store steps of the start-up road: each store is made and loaded in
// the road's order behind the splash window. Load failures are handled by
// the stores themselves (they tell the user); start-up goes on.

#include <memory>

#include "calls/HistData.h"
#include "connection/ConnProfile.h"
#include "connection/LogData.h"
#include "core/app/AppStoreNotifier.h"
#include "core/app/DashboardApp.h"
#include "core/app/StartupSteps.h"
#include "core/settings/Settings.h"
#include "messages/SmsData.h"
#include "phonebook/PbData.h"
#include "platform/files/FileIo.h"

void LoadDataStores(CDashboardApp& app, ISplashWindow& splash) {
  IStoreNotifier* notifier = &CAppStoreNotifier::Instance();

  // 14: phonebook, contacts then groups.
  app.m_pPbData = std::make_unique<CPbData>(g_strAppDir, notifier);
  app.m_pPbData->LoadContacts();
  app.m_pPbData->LoadGroups();
  splash.SetText(u"Initializing...");

  // 15: messages, then the quick texts.
  app.m_pSmsData = std::make_unique<CSmsData>(platform::JoinPath(g_strAppDir, "SmsData.dat"),
                                              &Messages_szAutoReplace, notifier);
  app.m_pSmsData->Open();
  app.m_pSmsTemplates = std::make_unique<CSmsData>(platform::JoinPath(g_strAppDir, "SmsTemplateData.dat"),
                                                   &Messages_szAutoReplace, notifier);
  app.m_pSmsTemplates->Open();

  // 16: call history, only with the call features.
  if (Main_nCall != 0) {
    splash.SetText(u"Initializing...");
    app.m_pHistData = std::make_unique<CHistData>(g_strAppDir, notifier);
    app.m_pHistData->Open();
  }

  // 17: connection log, dial-up profiles, NDIS profiles.
  splash.SetText(u"Initializing...");
  app.m_pLogData = std::make_unique<CLogData>(g_strAppDir, notifier);
  app.m_pLogData->Open();
  app.m_pConnProfiles = std::make_unique<CConnProfile>(g_strAppDir, ProfileStoreKind::DialUp, notifier);
  app.m_pConnProfiles->Open();
  app.m_pNdisProfiles = std::make_unique<CConnProfile>(g_strAppDir, ProfileStoreKind::Ndis, notifier);
  app.m_pNdisProfiles->Open();
}

void DeleteDataStores(CDashboardApp& app) {
  app.m_pLogData.reset();
  app.m_pHistData.reset();
  app.m_pSmsData.reset();
  app.m_pSmsTemplates.reset();
  app.m_pPbData.reset();
  app.m_pConnProfiles.reset();
  app.m_pNdisProfiles.reset();
}

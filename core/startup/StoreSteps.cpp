// Data store steps of the start-up road: each store is made and loaded in
// the road's order behind the splash window. Load failures are handled by
// the stores themselves (they tell the user); start-up goes on.

#include "calls/HistData.h"
#include "connection/ConnProfile.h"
#include "connection/LogData.h"
#include "core/AppStoreNotifier.h"
#include "core/DashboardApp.h"
#include "core/Settings.h"
#include "core/StartupSteps.h"
#include "messages/SmsData.h"
#include "phonebook/PbData.h"
#include "platform/files/FileIo.h"

void LoadDataStores(CDashboardApp& app, ISplashWindow& splash) {
  IStoreNotifier* notifier = &CAppStoreNotifier::Instance();

  // 14: phonebook, contacts then groups.
  app.m_pPbData = new CPbData(g_strAppDir, notifier);
  app.m_pPbData->LoadContacts();
  app.m_pPbData->LoadGroups();
  splash.SetText(u"Initializing...");

  // 15: messages, then the quick texts.
  app.m_pSmsData =
      new CSmsData(platform::JoinPath(g_strAppDir, "SmsData.dat"), &Messages_szAutoReplace, notifier);
  app.m_pSmsData->Open();
  app.m_pSmsTemplates =
      new CSmsData(platform::JoinPath(g_strAppDir, "SmsTemplateData.dat"), &Messages_szAutoReplace, notifier);
  app.m_pSmsTemplates->Open();

  // 16: call history, only with the call features.
  if (Main_nCall != 0) {
    splash.SetText(u"Initializing...");
    app.m_pHistData = new CHistData(g_strAppDir, notifier);
    app.m_pHistData->Open();
  }

  // 17: connection log, dial-up profiles, NDIS profiles.
  splash.SetText(u"Initializing...");
  app.m_pLogData = new CLogData(g_strAppDir, notifier);
  app.m_pLogData->Open();
  app.m_pConnProfiles = new CConnProfile(g_strAppDir, ProfileStoreKind::DialUp, notifier);
  app.m_pConnProfiles->Open();
  app.m_pNdisProfiles = new CConnProfile(g_strAppDir, ProfileStoreKind::Ndis, notifier);
  app.m_pNdisProfiles->Open();
}

void DeleteDataStores(CDashboardApp& app) {
  delete app.m_pLogData;
  app.m_pLogData = nullptr;
  delete app.m_pHistData;
  app.m_pHistData = nullptr;
  delete app.m_pSmsData;
  app.m_pSmsData = nullptr;
  delete app.m_pSmsTemplates;
  app.m_pSmsTemplates = nullptr;
  delete app.m_pPbData;
  app.m_pPbData = nullptr;
  delete app.m_pConnProfiles;
  app.m_pConnProfiles = nullptr;
  delete app.m_pNdisProfiles;
  app.m_pNdisProfiles = nullptr;
}

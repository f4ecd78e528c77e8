// The main window's QMI observer: the glue is made for the main window,
// attached to the message manager, which is then started; it goes with the
// window. DisconnectQmi (the window's exit preparation) ends the device
// connection.

#include <wx/window.h>

#include <memory>

#include "core/windows/PageSteps.h"
#include "core/windows/QmiGlueWindow.h"
#include "qmi/framework/MessageManager.h"
#include "core/settings/Settings.h"

namespace {
std::unique_ptr<CQmiGlueWindow> g_qmiGlue;
}  // namespace

CQmiGlueWindow* MainQmiGlue() { return g_qmiGlue.get(); }

void AttachQmiObserver(wxWindow* mainWindow) {
  if (!mainWindow || g_qmiGlue) return;
  MessageManager& manager = MessageManager::Instance();
  g_qmiGlue = std::make_unique<CQmiGlueWindow>(mainWindow, g_strAppDir.empty() ? DefaultAppDirectory() : g_strAppDir);
  g_qmiGlue->Glue().Init();
  mainWindow->Bind(wxEVT_DESTROY, [mainWindow](wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetEventObject() != mainWindow) return;
    MessageManager::Instance().Stop();
    g_qmiGlue.reset();
  });
  manager.Start();
}

void DisconnectQmi() { MessageManager::Instance().Disconnect(); }

/*
 * Registers the tool screens' classes and interface files in one call, which has to come before a
 * tab is created by its name, as the tools test fixture does in SetUp.
 */
#include "features/tools/ToolsScreens.h"

#include "features/tools/AlarmTimerViewController.h"
#include "features/tools/CarFinderViewController.h"
#include "features/tools/NotepadController.h"
#include "features/tools/NotepadListController.h"

namespace zv {

void ToolsScreens::registerScreens() {
  NotepadListController::registerClass();
  NotepadListController::registerInterfaceFiles();
  NotepadController::registerInterfaceFiles();
  CarFinderViewController::registerClass();
  CarFinderViewController::registerInterfaceFiles();
  AlarmTimerViewController::registerInterfaceFiles();
}

}  // namespace zv

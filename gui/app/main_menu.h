// Menu 128 and the accelerators, in English and Polish, as data; the tool bar's buttons.
#pragma once

#include "base/string_table.h"

#include <QHash>

class QAction;
class QMenuBar;
class QObject;
class QToolBar;
class QWidget;

// Fills the menu bar and returns every command's action by its id. The recent-files entry is a
// submenu, empty (and grayed) until there are files.
QHash<int, QAction*> BuildMainMenu(QMenuBar& bar, qtm::Language language, QObject* owner);

// Actions without a menu item: the accelerator-only commands.
void AddAcceleratorCommands(QHash<int, QAction*>& commands, qtm::Language language, QWidget& window);

// New, Open, Save | Cut, Copy, Paste | Print | About, Context Help.
void FillToolBar(QToolBar& bar, const QHash<int, QAction*>& commands);

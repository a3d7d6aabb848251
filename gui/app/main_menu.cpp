/*
 * Holds the menu bar, the accelerators and the tool bar as constant tables with English and Polish
 * text, and turns them into QActions. BuildMainMenu and AddAcceleratorCommands put every action
 * into one hash keyed by command id. FillToolBar then reuses those same actions, so a command is
 * one action whether it comes from the menu, a key or a button. The builders must therefore run
 * before FillToolBar. The recent-files id maps to a submenu's action rather than to a command.
 */
#include "gui/app/main_menu.h"

#include "gui/app/command_ids.h"
#include "gui/widgets/edit_icons.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include <span>

namespace {

struct MenuItem {
    int command;  // 0: a separator
    const char* english;
    const char* polish;
    const char* shortcuts;  // "; " between alternatives
};

struct MenuPopup {
    const char* english;
    const char* polish;
    std::span<const MenuItem> items;
};

// The zero command marks a separator; its texts are never read.
constexpr MenuItem kSeparator{0, nullptr, nullptr, nullptr};

constexpr MenuItem kConfigurationItems[] = {
    {cmd::kFileNew, "&New", "&Nowa", "Ctrl+N"},
    {cmd::kFileOpen, "&Open...", "&Otwórz...", "Ctrl+O"},
    {cmd::kFileSave, "&Save", "&Zapisz", "Ctrl+S"},
    {cmd::kFileSaveAs, "Save &As...", "Zapisz &jako...", nullptr},
    kSeparator,
    {cmd::kFilePrint, "&Print...", "&Drukuj...", "Ctrl+P"},
    {cmd::kFilePrintPreview, "Print  Pre&view", "Podgląd &wydruku", nullptr},
    {cmd::kFilePrintSetup, "Print Set&up...", "&Ustawienia wydruku...", nullptr},
    kSeparator,
    {cmd::kFileSend, "Se&nd...", "&Wyślij...", nullptr},
    kSeparator,
    {cmd::kRecentFiles, "&Recent Configuration", "&Ostatnie konfiguracje", nullptr},
    kSeparator,
    {cmd::kExit, "E&xit", "&Zakończ", nullptr},
};

constexpr MenuItem kEditItems[] = {
    {cmd::kEditUndo, "&Undo", "&Cofnij", "Ctrl+Z; Alt+Backspace"},
    kSeparator,
    {cmd::kEditCut, "Cu&t", "&Wytnij", "Ctrl+X; Shift+Del"},
    {cmd::kEditCopy, "&Copy", "&Kopiuj", "Ctrl+C; Ctrl+Ins"},
    {cmd::kEditPaste, "&Paste", "W&klej", "Ctrl+V; Shift+Ins"},
};

constexpr MenuItem kViewItems[] = {
    {cmd::kViewToolbar, "&Toolbar", "&Pasek narzędzi", nullptr},
    {cmd::kViewStatusBar, "&Status Bar", "Pasek &stanu", nullptr},
};

constexpr MenuItem kHelpItems[] = {
    {cmd::kHelpTopics, "&Help Topics", "&Tematy pomocy", nullptr},
    kSeparator,
    {cmd::kAbout, "&About QTMUtil...", "&O programie QTMUtil...", nullptr},
};

// The order of these entries is the order of the menus on the bar.
constexpr MenuPopup kMenu128[] = {
    {"&Configuration", "&Konfiguracja", kConfigurationItems},
    {"&Edit", "&Edycja", kEditItems},
    {"&View", "&Widok", kViewItems},
    {"&Help", "Pomo&c", kHelpItems},
};

// These have names but no menu item; they work through their shortcuts alone.
constexpr MenuItem kAcceleratorOnly[] = {
    {cmd::kNextPane, "Next Pane", "Następny panel", "F6"},
    {cmd::kPreviousPane, "Previous Pane", "Poprzedni panel", "Shift+F6"},
    {cmd::kContextHelp, "Help", "Pomoc", "Shift+F1"},
    {cmd::kHelp, "Help", "Pomoc", "F1"},
};

// Zeros become separators, so twelve entries give nine buttons in four groups.
constexpr int kToolBarCommands[] = {cmd::kFileNew,  cmd::kFileOpen, cmd::kFileSave,  0,           cmd::kEditCut,
                                    cmd::kEditCopy, cmd::kEditPaste, 0,              cmd::kFilePrint, 0,
                                    cmd::kAbout,    cmd::kContextHelp};

QString Text(const char* english, const char* polish, qtm::Language language)
{
    // Any language other than Polish gets the English text; the literals are read as UTF-8 for the
    // Polish letters.
    return QString::fromUtf8(language == qtm::Language::Polish ? polish : english);
}

QAction* MakeAction(const MenuItem& item, qtm::Language language, QObject* owner)
{
    auto* action = new QAction(Text(item.english, item.polish, language), owner);
    // The command id travels with the action in its data.
    action->setData(item.command);
    if (item.shortcuts != nullptr)
        action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(item.shortcuts)));
    return action;
}

}  // namespace

QHash<int, QAction*> BuildMainMenu(QMenuBar& bar, qtm::Language language, QObject* owner)
{
    QHash<int, QAction*> commands;
    for (const MenuPopup& popup : kMenu128) {
        QMenu* menu = bar.addMenu(Text(popup.english, popup.polish, language));
        for (const MenuItem& item : popup.items) {
            if (item.command == 0) {
                menu->addSeparator();
            } else if (item.command == cmd::kRecentFiles) {
                // The recent-files entry becomes a submenu, disabled until files are listed. Its
                // menu action goes into the hash so the submenu can be reached through the id.
                QMenu* recent = menu->addMenu(Text(item.english, item.polish, language));
                recent->setEnabled(false);
                commands.insert(item.command, recent->menuAction());
            } else {
                QAction* action = MakeAction(item, language, owner);
                menu->addAction(action);
                // A repeated id would replace the earlier action in the hash; the tables hold each
                // id once, and separators add nothing.
                commands.insert(item.command, action);
            }
        }
    }
    return commands;
}

void AddAcceleratorCommands(QHash<int, QAction*>& commands, qtm::Language language, QWidget& window)
{
    for (const MenuItem& item : kAcceleratorOnly) {
        QAction* action = MakeAction(item, language, &window);
        // Added to the window so the shortcuts fire anywhere in it without a visible item.
        window.addAction(action);
        commands.insert(item.command, action);
    }
}

void FillToolBar(QToolBar& bar, const QHash<int, QAction*>& commands)
{
    // The desktop's icon theme where there is one, otherwise a style icon or one drawn here. The
    // tool tip is the command's text, as QAction gives it.
    struct Icon {
        const char* theme;
        QIcon fallback;
    };
    const QStyle& style = *bar.style();
    // Every id in kToolBarCommands has an entry here.
    const QHash<int, Icon> icons{
        {cmd::kFileNew, {"document-new", style.standardIcon(QStyle::SP_FileIcon)}},
        {cmd::kFileOpen, {"document-open", style.standardIcon(QStyle::SP_DialogOpenButton)}},
        {cmd::kFileSave, {"document-save", style.standardIcon(QStyle::SP_DialogSaveButton)}},
        {cmd::kEditCut, {"edit-cut", DrawnEditIcon(EditIcon::Cut)}},
        {cmd::kEditCopy, {"edit-copy", DrawnEditIcon(EditIcon::Copy)}},
        {cmd::kEditPaste, {"edit-paste", DrawnEditIcon(EditIcon::Paste)}},
        {cmd::kFilePrint, {"document-print", style.standardIcon(QStyle::SP_FileDialogDetailedView)}},
        {cmd::kAbout, {"help-about", style.standardIcon(QStyle::SP_MessageBoxInformation)}},
        {cmd::kContextHelp, {"help-contextual", style.standardIcon(QStyle::SP_TitleBarContextHelpButton)}},
    };
    for (const int command : kToolBarCommands) {
        if (command == 0) {
            bar.addSeparator();
            continue;
        }
        QAction* action = commands.value(command);
        const Icon icon = icons.value(command);
        // The theme icon is used when the desktop has it, otherwise the fallback. The icon is set
        // on the shared action, so it applies wherever else that action appears.
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon.theme), icon.fallback));
        bar.addAction(action);
    }
}

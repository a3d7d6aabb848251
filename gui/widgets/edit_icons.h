// Cut, Copy and Paste for the tool bar, drawn rather than loaded: Qt's styles have no icons for them.
#pragma once

#include <QIcon>

enum class EditIcon { Cut, Copy, Paste };

QIcon DrawnEditIcon(EditIcon which);

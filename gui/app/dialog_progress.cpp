/*
 * Forwards each progress call unchanged to the progress dialog it owns, passing std::string text
 * as a C string.
 */
#include "gui/app/dialog_progress.h"

void DialogProgress::Create()
{
    dialog_.Create();
}

void DialogProgress::SetMessage(const std::string& text)
{
    dialog_.SetMessage(text.c_str());
}

void DialogProgress::SetRange(int lower, int upper)
{
    dialog_.SetRange(lower, upper);
}

void DialogProgress::SetPos(int position)
{
    dialog_.SetPos(position);
}

void DialogProgress::DestroyWindow()
{
    dialog_.DestroyWindow();
}

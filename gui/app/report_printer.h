// Draws the configuration report on a printer, a print preview or a PDF file.
#pragma once

#include "base/string_table.h"

#include <string>

class QPrinter;

namespace qtm {
class CQtmUtilDoc;
}

// Builds the report from the document and prints its pages: the page geometry is in 0.1 mm
// with y growing upward, mapped onto the printer's page; `title` heads every page.
void PrintReport(QPrinter& printer, const qtm::CQtmUtilDoc& doc, const qtm::StringTable& strings,
                 const std::string& title);

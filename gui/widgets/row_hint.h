// The row hint of a grid: while the user drags the vertical scroll thumb, a tool tip beside it
// names the row that the top of the grid then shows, as its row heading reads.
#pragma once

class QTableView;

void ShowRowHintWhileDragging(QTableView& view);

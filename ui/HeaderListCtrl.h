#pragma once
// The report list of the network option pages: the flat header over the rows.

#include "ui/SortListCtrl.h"

class CHeaderListCtrl : public CSortListCtrl {
 public:
  using CSortListCtrl::CSortListCtrl;
};

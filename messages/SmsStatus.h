#pragma once
// The status table of the modem's message listings: the four status names
// of "+CMGL: " and "+CMGR: " lines and of "AT+CMGW=", by row.

// The row (0 to 3) whose name equals `text`; 4 when none does (or no text).
int GetSmsStatIndex(const char* text);
// The name of row 0 to 3; an empty text for any other row.
const char* GetSmsStatName(int row);

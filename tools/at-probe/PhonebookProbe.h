#pragma once
// at-probe --phonebook: reads one of the modem's phonebook storages with the
// dashboard's device reader and prints it.

class CModemPort;
class CAtDispatcher;

// Reads storage 0 ("ME") or 1 ("SM") and prints "index<TAB>number<TAB>name"
// per entry; 0 when the read succeeded.
int PrintPhonebook(CModemPort& port, CAtDispatcher& dispatcher, int storage);

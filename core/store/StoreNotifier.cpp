/*
 * Returns one shared do-nothing notifier, built on the first call.
 */
#include "core/store/StoreNotifier.h"

IStoreNotifier& NoStoreNotifier() {
  static IStoreNotifier none;
  return none;
}

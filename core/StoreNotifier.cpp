/*
 * Hands out one shared plain IStoreNotifier, created on the first call.
 */
#include "core/StoreNotifier.h"

IStoreNotifier& NoStoreNotifier() {
  static IStoreNotifier none;
  return none;
}

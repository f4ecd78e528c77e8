#include <gtest/gtest.h>

#include "qmi/framework/MessageFactory.h"

TEST(Catalogue, RegistersEveryClassByNameAndKey) {
  EXPECT_GE(MessageFactory::Instance().NameCount(), 53u);
  EXPECT_GE(MessageFactory::Instance().KeyCount(), 53u);
}

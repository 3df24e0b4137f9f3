// Every test program starts with the reference device registered, as the player does.
#include <gtest/gtest.h>

#include "platform/reference/reference.h"

int main(int argc, char** argv) {
    D3DReference::RegisterDevice();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

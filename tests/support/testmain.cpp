#include "BaseHelpers.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// "--wb-offscreen" runs the program headless; "--wb-x11" marks one that needs a real
// X server (DISPLAY). Either is removed before Qt and GoogleTest see the arguments.
static void takeOwnArguments(int& argc, char** argv)
{
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wb-offscreen") == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            continue;
        }
        if (std::strcmp(argv[i], "--wb-x11") == 0) {
            setenv("WB_NEEDS_X", "1", 1);
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
}

static bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

int main(int argc, char** argv)
{
    takeOwnArguments(argc, argv);
    setenv("WB_TEST_DATA", WB_TEST_DATA_DIR, 0);
    setenv("WB_BUILD_DIR", WB_BUILD_DIR_PATH, 0);
    // Listing the tests must work without any display.
    const bool listing = onlyListing(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ApplyPictureAllocationLimit();
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // A CTest test that runs a whole suite counts as skipped only when every test of it was.
    const auto& run = *::testing::UnitTest::GetInstance();
    if (result == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0)
        std::printf("[ ALL SKIPPED ]\n");
    return result;
}

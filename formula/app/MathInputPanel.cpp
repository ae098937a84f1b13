/*
 * Bridges the input panel's numbered events to the sink's virtual handlers, and supplies the panel
 * factory for this platform, which never creates one.
 */
#include "MathInputPanel.h"

int IMathInputControlEvents::Invoke(int event, const QVariantList& arguments)
{
    switch (event) {
    case kMathInputInsert:
        // An insert event without arguments still reaches OnInsert, with an empty string.
        OnInsert(arguments.isEmpty() ? QString() : arguments.front().toString());
        break;
    case kMathInputClose:
        OnClose();
        break;
    case kMathInputEvent3:
        OnEvent3();
        break;
    default:
        break;
    }
    return 0;
}

std::unique_ptr<IMathInputControl> CreateMathInputControl()
{
    // No handwriting panel exists on this platform.
    return nullptr;
}

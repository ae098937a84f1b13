/*
 * Turns a function id into its language key and fetches the tip, falling back to the layout's own
 * tip.
 */
#include "FunctionTips.h"

#include "Language.h"

namespace {
constexpr int kLastServerKey = 10;
constexpr int kMovedTipKeys = 1000;
} // namespace

int FunctionTipKey(int functionId)
{
    // Id 7 reads key 1007, while 11 stays 11.
    if (functionId >= 0 && functionId <= kLastServerKey)
        return kMovedTipKeys + functionId;
    return functionId;
}

QString FunctionTip(int functionId, const QString& layoutTip)
{
    return GetLanguageText(FunctionTipKey(functionId), layoutTip);
}

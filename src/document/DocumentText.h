// The document's texts that carry one argument: the language resource file's text with %1
// replaced, so that a file name holding '%' is shown as it is.
#pragma once

#include "platform/LanguageResources.h"

#include <QString>

inline QString FormatDocumentText(unsigned id, const QString& argument)
{
    return ResString(id).replace(QLatin1String("%1"), argument);
}

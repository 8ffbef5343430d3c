// A font list the tests choose, put in place of the system's fonts while it lives.
#pragma once

#include "bars/TextStyleBar.h"

#include <QMap>

struct FixedFace {
    const char* name;
    int kind;
};

class FixedFontList final : public CFontProvider {
public:
    FixedFontList(QMap<int, QList<FixedFace>> faces, QMap<QString, QString> substitutes)
        : m_faces(std::move(faces)), m_substitutes(std::move(substitutes))
    {
        SetFontProvider(this);
    }
    ~FixedFontList() override { SetFontProvider(nullptr); }

    QList<FontFace> Enumerate(std::uint8_t charset) override
    {
        asked.append(charset);
        QList<FontFace> faces;
        for (const FixedFace& fixed : m_faces.value(charset)) {
            FontFace face;
            face.lf.lfCharSet = charset;
            face.lf.lfWeight = FW_NORMAL;
            face.lf.SetFaceName(fixed.name);
            face.kind = fixed.kind;
            faces.append(face);
        }
        return faces;
    }
    QString Substitute(const QString& face) override { return m_substitutes.value(face, face); }

    // The character sets listed, in order.
    QList<int> asked;

private:
    QMap<int, QList<FixedFace>> m_faces;
    QMap<QString, QString> m_substitutes;
};

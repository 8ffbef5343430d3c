// Runs a block of a test the way a German desktop session would: Qt's default locale and the
// C++ global locale write "2,5", and so does the C locale when the machine has a comma locale.
#pragma once

#include <QLocale>

#include <clocale>
#include <locale>
#include <string>

class CommaLocale {
public:
    CommaLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_cpp = std::locale::global(std::locale(std::locale::classic(), new Punct));
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                                 "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                m_cComma = *std::localeconv()->decimal_point == ',';
                if (m_cComma)
                    break;
            }
        }
        if (!m_cComma)
            std::setlocale(LC_ALL, m_c.c_str());
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, m_c.c_str());
        std::locale::global(m_cpp);
        QLocale::setDefault(m_qt);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Whether printf and strtod of the C library use the comma as well.
    bool CLibraryUsesComma() const { return m_cComma; }

private:
    struct Punct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    QLocale m_qt;
    std::string m_c = std::setlocale(LC_ALL, nullptr);
    std::locale m_cpp;
    bool m_cComma = false;
};

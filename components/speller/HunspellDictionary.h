// One loaded Hunspell dictionary, spoken to in UTF-8 whatever the dictionary's own encoding.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace speller {

class HunspellDictionary {
public:
    HunspellDictionary(const QString& affPath, const QString& dicPath);
    ~HunspellDictionary();
    HunspellDictionary(const HunspellDictionary&) = delete;
    HunspellDictionary& operator=(const HunspellDictionary&) = delete;

    // A word that the dictionary's encoding cannot hold is not one of its words.
    bool Spell(const QString& word) const;
    QStringList Suggest(const QString& word) const;
    void Add(const QString& word);
    QString Encoding() const { return m_encoding; }

private:
    bool ToDictionary(const QString& word, std::string* out) const;
    QString FromDictionary(const std::string& bytes) const;

    std::unique_ptr<Hunspell> m_speller;
    QString m_encoding;
};

}

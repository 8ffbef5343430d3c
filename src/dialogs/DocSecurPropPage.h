// The security page of the document's properties: two passwords with their confirmations, a
// master switch, four further switches and a list choice, kept in the security half of the
// document options record. The passwords are stored scrambled with the key of the settings;
// nothing in the program applies these settings to a document or its PDF files.
#pragma once

#include "dialogs/PropertySheet.h"
#include "platform/WinTypes.h"

class DOCOPTIONS;

class CDocSecurPropPage : public CPropertyPageData {
public:
    enum {
        IDD = 369,
        IDC_MASTER = 1246, IDC_PASSWORD1_ON = 1234, IDC_PASSWORD1 = 1235, IDC_PASSWORD1_CONFIRM = 1237,
        IDC_PASSWORD1_LABEL = 1262, IDC_PASSWORD2_ON = 1236, IDC_PASSWORD2 = 1256, IDC_PASSWORD2_CONFIRM = 1257,
        IDC_PASSWORD2_LABEL = 1263, IDC_SWITCH1 = 1266, IDC_SWITCH2 = 1267, IDC_SWITCH3 = 1268, IDC_SWITCH4 = 1239,
        IDC_CHOICE = 1313, IDC_FURTHER_LABEL = 1275, IDC_CHOICE_LABEL = 1314, IDC_NOTE = 1315,
    };
    // Places in the record.
    enum {
        AT_PASSWORD1 = 1024, AT_PASSWORD1_CONFIRM = 1056, AT_PASSWORD2 = 1088, AT_PASSWORD2_CONFIRM = 1120,
        AT_PASSWORD1_ON = 1152, AT_PASSWORD2_ON = 1156, AT_MASTER = 1160, AT_SWITCH1 = 1164, AT_CHOICE = 2616,
    };
    static constexpr int kBufferSize = 32;
    static constexpr int kPasswordChars = 20;
    // The newest record version without the list choice.
    static constexpr std::int32_t kVersionWithoutChoice = 0x01000001;

    // The key defaults to the one of the settings.
    CDocSecurPropPage();
    explicit CDocSecurPropPage(const CString& key) : m_strKey(key) {}

    void SetOptions(const DOCOPTIONS& options);
    // False, and the record unchanged, when the controls cannot be read or a password does
    // not fit its buffer.
    bool GetOptions(DOCOPTIONS& options);
    CPropertyPage* CreatePage(QWidget* parent = nullptr);

    // Byte 0 and byte n + 1 hold the length n, bytes 1 to n the text XOR the key; the rest
    // of the buffer is cleared, so no part of an older password stays behind. False, with
    // nothing written, when the buffer cannot hold n + 2 bytes.
    static bool WriteEncodingBuffer(const CString& key, char* buffer, int length, const CString& text);
    // "" for a buffer whose length bytes are out of range or disagree.
    static CString GetDecodeString(const CString& key, const char* buffer, int length);

    // The user's actions.
    void OnClickMaster();
    void OnClickPasswordOn();
    void OnChange() { SetModified(true); }
    void OnUpdateControls();
    // Whether a control is enabled, from the fields.
    bool IsControlEnabled(int id) const;
    // The questions and the mismatch messages before OK or Apply; false keeps the page open.
    bool DataIsCorrect();
    bool OnApply() override;

    int m_bMaster = 0;
    int m_bPassword1On = 0;
    CString m_strPassword1;
    CString m_strPassword1Confirm;
    int m_bPassword2On = 0;
    CString m_strPassword2;
    CString m_strPassword2Confirm;
    int m_bSwitch[4] = {};
    int m_nChoice = 0;

private:
    // Every text fits its buffer; otherwise the numbered message and false.
    bool PasswordsFit();

    CString m_strKey;
};

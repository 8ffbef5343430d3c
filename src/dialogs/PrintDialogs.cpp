/*
 * Builds small modal dialogs for print, export and PDF settings. Each DoModal creates its dialog
 * and widgets afresh on the stack, runs it through RunModal, and writes the member fields only
 * after IDOK, so a cancel leaves the object untouched. Radio and OkCancel supply the shared
 * widgets, and RunTwoChoices is the whole body of the two dialogs that differ only in ids and
 * texts. Object names are built from the numeric control ids, so a control can be looked up by its
 * number.
 */
#include "dialogs/PrintDialogs.h"

#include "foundation/MyProcs.h"
#include "platform/LanguageResources.h"
#include "platform/UiService.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Hands exec() to the UI service as a callback instead of calling it here, and returns whatever
// the service returns. The name identifies the dialog in the request.
int RunModal(QDialog& dialog, const char* name)
{
    ModalRequest request;
    request.name = QString::fromLatin1(name);
    request.dialog = &dialog;
    // The callback refers to the caller's stack dialog, so it is valid only while this call runs.
    // Every ending except Accepted, Escape included, becomes IDCANCEL.
    request.run = [&dialog] { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; };
    return Ui().DoModal(request);
}

// The dialog owns the returned box and deletes it, but the caller still has to place it in a
// layout.
QDialogButtonBox* OkCancel(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// The radio buttons of a group: the first carries the group's id, the others the id and
// their index.
QRadioButton* Radio(QDialog& dialog, QButtonGroup& group, int groupId, int index, unsigned text)
{
    auto* button = new QRadioButton(ResString(text), &dialog);
    // For group 1032 the names are "1032", "1032_1" and "1032_2".
    button->setObjectName(index == 0 ? QString::number(groupId) : QStringLiteral("%1_%2").arg(groupId).arg(index));
    // The index becomes the button's id in the group, so checkedId() gives the option value
    // without a lookup.
    group.addButton(button, index);
    return button;
}

} // namespace

bool CPrintOptions::IsOffsetText(const CString& text)
{
    // These are unfinished numbers. Typing "-5" passes through "-", which must be accepted or the
    // 5 could never follow.
    if (text.isEmpty() || text == "+" || text == "-")
        return true;
    double value = 0;
    return StrToDouble(text, &value);
}

int CPrintOptions::DoModal(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(IDD));
    dialog.setWindowTitle(ResString(IDS_PRINT_OPTIONS_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    // The group only refers to the buttons, which belong to the dialog; it gives exclusivity and
    // the checked id.
    QButtonGroup group;
    const unsigned texts[3] = {IDS_PRINT_OPTION_OBJECTS, IDS_PRINT_OPTION_ALL, IDS_PRINT_OPTION_IMAGE};
    for (int i = 0; i < 3; ++i)
        layout->addWidget(Radio(dialog, group, IDC_OPTION, i, texts[i]));
    // GetPrintOption folds unknown values to 0, so a stored 5 checks the first button.
    if (QAbstractButton* checked = group.button(GetPrintOption()))
        checked->setChecked(true);

    auto* form = new QFormLayout;
    QLineEdit* edits[2];
    const int ids[2] = {IDC_OFFSET_X, IDC_OFFSET_Y};
    const CString* values[2] = {&m_strOffsetX, &m_strOffsetY};
    for (int i = 0; i < 2; ++i) {
        auto* edit = new QLineEdit(QString::fromUtf8(*values[i]), &dialog);
        edit->setObjectName(QString::number(ids[i]));
        edit->setMaxLength(kMaxOffsetChars);
        // A change that is no number gives way to the text before it.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, previous = edit->text()](const QString& text) mutable {
            // textEdited fires for the user's edits only, so the setText below does not call this
            // handler again. Each edit keeps its own `previous`, which starts as the stored text:
            // after "1.5", typing an x puts "1.5" back.
            if (IsOffsetText(text.toUtf8()))
                previous = text;
            else
                edit->setText(previous);
        });
        form->addRow(ResString(i == 0 ? IDS_PRINT_OFFSET_X : IDS_PRINT_OFFSET_Y), edit);
        edits[i] = edit;
    }
    layout->addLayout(form);
    // Follows the button checked now, not m_nPrintOption, which changes only after OK. It captures
    // local variables by reference, which works because they last until the dialog has finished
    // running.
    const auto enableOffsets = [&] {
        for (QLineEdit* edit : edits)
            edit->setEnabled(group.checkedId() == 0);
    };
    // idClicked comes only with a click, so the opening state has to be set by hand.
    enableOffsets();
    QObject::connect(&group, &QButtonGroup::idClicked, &dialog, enableOffsets);
    layout->addWidget(OkCancel(dialog));
    if (RunModal(dialog, "CPrintOptions") != IDOK)
        return IDCANCEL;
    // checkedId() is -1 when no button is checked; that counts as option 0.
    m_nPrintOption = group.checkedId() < 0 ? 0 : group.checkedId();
    // The offsets are read back even when their edits are disabled. They may be empty or a lone
    // sign, so whoever converts them must expect text that is not a number.
    m_strOffsetX = edits[0]->text().toUtf8();
    m_strOffsetY = edits[1]->text().toUtf8();
    return IDOK;
}

// Call this before DoModal, which copies the caption into the window title.
void CSelectDocOrPage::SetCaption(unsigned id) { m_strCaption = LoadResString(id); }

// On cancel m_nChoice keeps its earlier value, so GetResult reflects this run only after IDOK.
int CSelectDocOrPage::DoModal(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(IDD));
    dialog.setWindowTitle(QString::fromUtf8(m_strCaption));
    auto* layout = new QVBoxLayout(&dialog);
    QButtonGroup group;
    layout->addWidget(Radio(dialog, group, IDC_CHOICE, WHOLE_DOCUMENT, IDS_CHOICE_WHOLE_DOCUMENT));
    layout->addWidget(Radio(dialog, group, IDC_CHOICE, CURRENT_PAGE, IDS_CHOICE_CURRENT_PAGE));
    group.button(WHOLE_DOCUMENT)->setChecked(true);
    layout->addWidget(OkCancel(dialog));
    if (RunModal(dialog, "CSelectDocOrPage") != IDOK)
        return IDCANCEL;
    m_nChoice = group.checkedId() == CURRENT_PAGE ? CURRENT_PAGE : WHOLE_DOCUMENT;
    return IDOK;
}

namespace {

// A dialog of two radio buttons over a choice of 0 or 1; IDOK with the choice in `choice`.
int RunTwoChoices(QWidget* parent, int idd, const char* name, unsigned title, int groupId, unsigned first,
                  unsigned second, int& choice)
{
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(idd));
    dialog.setWindowTitle(ResString(title));
    auto* layout = new QVBoxLayout(&dialog);
    QButtonGroup group;
    layout->addWidget(Radio(dialog, group, groupId, 0, first));
    layout->addWidget(Radio(dialog, group, groupId, 1, second));
    // Anything other than 1 opens on the first button: a stored 7 shows choice 0, and OK then
    // replaces the 7 with 0.
    group.button(choice == 1 ? 1 : 0)->setChecked(true);
    layout->addWidget(OkCancel(dialog));
    if (RunModal(dialog, name) != IDOK)
        return IDCANCEL;
    choice = group.checkedId() == 1 ? 1 : 0;
    return IDOK;
}

} // namespace

int CTIFFOptions::DoModal(QWidget* parent)
{
    // m_nChoice is passed by reference, so OK updates the member in place.
    return RunTwoChoices(parent, IDD, "CTIFFOptions", IDS_TIFF_OPTIONS_TITLE, IDC_CHOICE, IDS_TIFF_UNCOMPRESSED,
                         IDS_TIFF_PACKBITS, m_nChoice);
}

int CPNGOptions::DoModal(QWidget* parent)
{
    return RunTwoChoices(parent, IDD, "CPNGOptions", IDS_PNG_OPTIONS_TITLE, IDC_CHOICE, IDS_PNG_FAST, IDS_PNG_SMALL,
                         m_nChoice);
}

// Uses no button group: radio buttons with the same parent exclude each other by default, and a
// local flag records the clicks.
int CPDFStfDlg::DoModal(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(IDD));
    dialog.setWindowTitle(ResString(IDS_PDF_STF_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* set = new QRadioButton(ResString(IDS_PDF_STF_SET), &dialog);
    set->setObjectName(QString::number(IDC_SET));
    auto* clear = new QRadioButton(ResString(IDS_PDF_STF_CLEAR), &dialog);
    clear->setObjectName(QString::number(IDC_CLEAR));
    (m_nFlag ? set : clear)->setChecked(true);
    // Starts from the member because setChecked does not emit clicked. If the user presses OK
    // without clicking a button, the old value is written back as it was, so a 5 shows as set and
    // stays 5.
    int flag = m_nFlag;
    QObject::connect(set, &QRadioButton::clicked, &dialog, [&flag] { flag = 1; });
    QObject::connect(clear, &QRadioButton::clicked, &dialog, [&flag] { flag = 0; });
    layout->addWidget(set);
    layout->addWidget(clear);
    layout->addWidget(OkCancel(dialog));
    if (RunModal(dialog, "CPDFStfDlg") != IDOK)
        return IDCANCEL;
    m_nFlag = flag;
    return IDOK;
}

int CJPEGOptions::DoModal(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(IDD));
    dialog.setWindowTitle(ResString(IDS_JPEG_OPTIONS_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(ResString(IDS_JPEG_QUALITY), &dialog));
    auto* list = new QComboBox(&dialog);
    list->setObjectName(QString::number(IDC_QUALITY));
    // Rows are added in level order from 0 to 9, so a row's index is its level and can be stored
    // directly.
    for (int level = 0; level < kLevels; ++level)
        list->addItem(QString::number(level));
    // A level outside 0 to 9 opens on 7. A stored 12 therefore becomes 7 on OK, even if the list
    // is not touched.
    list->setCurrentIndex(m_nQuality >= 0 && m_nQuality < kLevels ? m_nQuality : 7);
    layout->addWidget(list);
    layout->addWidget(OkCancel(dialog));
    if (RunModal(dialog, "CJPEGOptions") != IDOK)
        return IDCANCEL;
    m_nQuality = list->currentIndex();
    return IDOK;
}

#include "practice/Glossary.h"

#include "forms/Module1.h"
#include "platform/Pointer.h"
#include "platform/RichTextBox.h"
#include "practice/QuestionSet.h"
#include "practice/frmInfo.h"
#include "storage/Sql.h"

using namespace Module1;

namespace Glossary {

QString Template()
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}") +
           QStringLiteral("{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs36") +
           QStringLiteral("<<GlossaryInfo>>") + QStringLiteral("\\par}");
}

QString SelectSpan(platform::RichTextBox* box)
{
    const QString softHyphen(SoftHyphen);
    box->span(softHyphen, false, true);
    const int start = box->selStart();
    box->span(softHyphen, true, true);
    const int end = box->selStart() + box->selLength();
    box->setSelStart(start);
    box->setSelLength(end - start);
    return box->selText();
}

QString DefinitionRtf(const QString& definition)
{
    if (!definition.isEmpty() && definition.front().isDigit()) return QLatin1Char(' ') + definition;
    return definition;
}

void GetGlossaryInfo(platform::RichTextBox* box, const QString& glossaryTemplate)
{
    if (box->selColor() == 0) return;
    const QString term = SelectSpan(box);
    if (term.isEmpty()) {
        Forms::unload<frmInfo>();
        return;
    }
    if (frmInfo* open = Forms::loaded<frmInfo>(); open && open->Caption() == term) {
        open->Show();
        open->SetFocus();
        return;
    }
    platform::restoreArrow();

    QString key = term;
    key.replace(QLatin1Char('\''), QLatin1Char('`'));
    storage::DataControl& terms = QuestionSet::Data().adoGlossary;
    if (!terms.recordset().isOpen()) terms.refresh();
    storage::Recordset& glossary = terms.recordset();
    bool found = false;
    if (glossary.recordCount() > 0) {
        glossary.moveFirst();
        found = glossary.find(QStringLiteral("Term = ") + storage::quoteText(key));
    }
    const QString info = found ? DefinitionRtf(glossary.value(QStringLiteral("Definition")).toString())
                               : QStringLiteral("Sorry, information is not available in Glossary.");
    QString text = ScaleFontSize(glossaryTemplate, 36, FontFactor);
    text.replace(QStringLiteral("<<GlossaryInfo>>"), info);

    frmInfo* window = Forms::get<frmInfo>();
    window->RichTextBox1->setTextRTF(text);
    window->setCaption(term);
    window->Show();
    window->SetFocus();
}

} // namespace Glossary

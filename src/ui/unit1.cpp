#include "unit1.h"

#include "data/ado_query.h"
#include "platform/db/datasource.h"
#include "platform/forms/button.h"
#include "platform/forms/edit.h"
#include "platform/forms/label.h"
#include "platform/grid/dbgrid.h"

// The resources live in this library; naming them here keeps them in every program that
// uses the window.
static void registerUnit1Resources() {
    Q_INIT_RESOURCE(unit1);
}

namespace tf {

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    registerUnit1Resources();
}

TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

// The update command: the two texts, exactly as typed, into the current record, stored at
// once. A failure ends it where it happens; what was done before stays done.
void TForm1::Button1Click(TComponent* /*Sender*/) {
    ADOQuery1->edit();
    ADOQuery1->fieldByName("ab").setValue(Variant(Edit1->text()));
    ADOQuery1->fieldByName("cf").setValue(Variant(Edit2->text()));
    ADOQuery1->post();
}

// The insert command: a new, empty record at the current position.
void TForm1::Button2Click(TComponent* /*Sender*/) {
    ADOQuery1->insert();
}

std::span<const PublishedField> TForm1::publishedFields() const {
    static const PublishedField fields[] = {
        publishedField<&TForm1::ADOQuery1>("ADOQuery1", "TADOQuery"),
        publishedField<&TForm1::Edit1>("Edit1", TEdit::kClassName),
        publishedField<&TForm1::Edit2>("Edit2", TEdit::kClassName),
        publishedField<&TForm1::Button1>("Button1", TButton::kClassName),
        publishedField<&TForm1::DBGrid1>("DBGrid1", TDBGrid::kClassName),
        publishedField<&TForm1::DataSource1>("DataSource1", "TDataSource"),
        publishedField<&TForm1::Button2>("Button2", TButton::kClassName),
        publishedField<&TForm1::Label1>("Label1", TLabel::kClassName),
        publishedField<&TForm1::Label2>("Label2", TLabel::kClassName),
    };
    return fields;
}

std::span<const PublishedMethod> TForm1::publishedMethods() const {
    static const PublishedMethod methods[] = {
        publishedMethod<&TForm1::Button1Click>("Button1Click"),
        publishedMethod<&TForm1::Button2Click>("Button2Click"),
    };
    return methods;
}

}  // namespace tf

#pragma once
// Unit1: the main window. Its components come from the definition "TFORM1"; the fields and
// handlers below are published, so the definition finds them by name.

#include "platform/forms/form.h"

namespace tf {

class TADOQuery;
class TEdit;
class TButton;
class TDBGrid;
class TDataSource;
class TLabel;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);
    // The global reference never outlives the window it names.
    ~TForm1() override;

    TADOQuery* ADOQuery1 = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton* Button1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;

    void Button1Click(TComponent* Sender);
    void Button2Click(TComponent* Sender);

    const char* className() const override { return "TForm1"; }
    std::span<const PublishedField> publishedFields() const override;
    std::span<const PublishedMethod> publishedMethods() const override;
};

// The main window; null until it is created and again when creating it failed.
extern TForm1* Form1;

}  // namespace tf

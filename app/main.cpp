#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Brimora"));
    label.resize(320, 200);
    label.show();
    return app.exec();
}

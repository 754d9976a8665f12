// The example planner: loads a plan and shows it. It grows with the library.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("tarveno-planner: the built-in default plan (the data source is not built yet)\n");
    return 0;
}

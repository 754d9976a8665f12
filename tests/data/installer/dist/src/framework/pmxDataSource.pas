unit pmxDataSource; { a stand-in for the installer tests }
interface
implementation
end.

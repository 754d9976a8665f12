unit QiBGraphPreview; { a stand-in for the installer tests }
interface
implementation
end.

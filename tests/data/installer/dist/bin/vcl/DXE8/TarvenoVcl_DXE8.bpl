A stand-in for the Delphi XE8 package build, for the installer tests.

{
    "GD": "explosionblob"
}
